#!/usr/bin/env bash
# Fetches Debian's source packages of TinyXML, libjpeg-turbo, Little CMS and libwebp into
# DEPS/src/{tinyxml,libjpeg-turbo,lcms2,libwebp} (Debian's patches applied). Both the MinGW builds
# and the fuzz build of TinyXML start from here.
set -euo pipefail
deps=${1:?usage: fetch-dep-sources.sh DEPS}
src="$deps/src"
mkdir -p "$src"
cd "$src"
if [ ! -d tinyxml ] || [ ! -d libjpeg-turbo ]; then
  rm -rf tinyxml* libjpeg-turbo*
  apt-get source -qq tinyxml libjpeg-turbo >/dev/null 2>&1
  mv "$(find . -maxdepth 1 -type d -name 'tinyxml-*' | head -1)" tinyxml
  mv "$(find . -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -1)" libjpeg-turbo
fi
for pkg in lcms2 libwebp; do
  if [ ! -d "$pkg" ]; then
    rm -rf "$pkg"-* "$pkg"_*
    apt-get source -qq "$pkg" >/dev/null 2>&1
    mv "$(find . -maxdepth 1 -type d -name "$pkg-*" | head -1)" "$pkg"
  fi
done
