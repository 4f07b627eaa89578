#!/usr/bin/env bash
# Installs everything the builds and tests need on a fresh Debian 12 machine (run as root).
# Idempotent: a second run only checks. MinGW builds of TinyXML, libjpeg-turbo, Little CMS and
# libwebp are made from Debian's source packages and cached under build/deps; TinyXML with the
# fuzz flags under build/fuzz-deps.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
deps="$here/build/deps"

pkgs=(cmake ninja-build pkg-config dpkg-dev nasm
      g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64
      wine64 xvfb x11-utils imagemagick locales fonts-wqy-microhei file zip unzip curl
      xserver-xorg-core xserver-xorg-video-dummy
      clang libclang-rt-14-dev zlib1g-dev libz-mingw-w64-dev
      libtinyxml-dev libjpeg62-turbo-dev libstb-dev liblcms2-dev libwebp-dev googletest libgtest-dev libbenchmark-dev
      libcurl4-openssl-dev libcpp-httplib-dev libssl-dev openssl osslsigncode util-linux
      nsis p7zip-full chromium nodejs nginx apache2-utils python3 python3-numpy python3-pil)

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Wine needs a generated Chinese locale to use code page 936 as the ANSI code page.
if ! locale -a 2>/dev/null | grep -qi '^zh_CN.utf8$'; then
  sed -i 's/^# *zh_CN.UTF-8 UTF-8/zh_CN.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen >/dev/null
fi

# Source packages for the MinGW builds of the libraries.
need_src() { [ ! -f "$deps/$1/.done" ] || [ ! -f "$deps/$1/.done-lcms2" ] || [ ! -f "$deps/$1/.done-webp" ]; }
if need_src x86_64 || need_src i686 || [ ! -f "$here/build/fuzz-deps/.done" ]; then
  if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    cat > /etc/apt/sources.list.d/lumora-src.sources <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
    apt-get update -qq
  fi
  "$here/scripts/build-mingw-deps.sh" "$deps"
  # TinyXML again, with the fuzz build's coverage flags.
  "$here/scripts/build-fuzz-deps.sh" "$deps" "$here/build/fuzz-deps"
fi
# The web clip overlay's tests drive Debian's chromium with playwright-core from the npm registry,
# at the versions of the committed lock file.
command -v npm >/dev/null || apt-get install -y -qq --no-install-recommends npm >/dev/null
chromium_tests="$here/tests/chromium"
if [ ! -f "$chromium_tests/node_modules/.package-lock.json" ] ||
   [ "$chromium_tests/package-lock.json" -nt "$chromium_tests/node_modules/.package-lock.json" ]; then
  (cd "$chromium_tests" && npm ci --no-audit --no-fund >/dev/null)
fi
echo "setup: ok"
