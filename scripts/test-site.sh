#!/usr/bin/env bash
# The maker's site end to end: publishes a site from the shipped templates, a menu folder and a
# newer release of our own build, serves it with Debian's nginx on 127.0.0.1 (a free port, a
# prefix folder of its own), checks the answers over HTTP, runs the pages in chromium and the
# real programs under Wine against it, and prints a load figure. nginx is stopped whatever happens.
#   scripts/test-site.sh     (after the native and win64 builds and build/win64/Lumora-release.zip)
# Prints "ok NAME" / "FAIL NAME" per check and the Wine tests' log to build/logs/site-wine.log;
# exits non-zero when anything failed.
#
# The newer release is the same signed binaries under a higher version, plus one file of its own
# (Share/release.txt), so the update is visible: no second build is needed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
work=$root/build/site-e2e
logs=$root/build/logs
zip=build/win64/Lumora-release.zip
failed=0
ok() { echo "ok    $1"; }
bad() { echo "FAIL  $1"; failed=$((failed + 1)); }
check() { local name=$1; shift; if "$@"; then ok "$name"; else bad "$name"; fi; }

[ -f "$zip" ] || { echo "test-site: $zip is missing (build the win64 package_zip target)"; exit 1; }
rm -rf "$work" && mkdir -p "$work" "$logs"
prefix=$work/nginx
stop_site() { scripts/site-server.sh stop "$prefix"; }
trap stop_site EXIT

older=$(sed -n 's/^project(Lumora VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
newer=${older%.*}.$(( ${older##*.} + 1 ))
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
base=http://127.0.0.1:$port

# The installed suite is the older release as it comes: its Template folder holds the shipped
# templates (101-108, each at Version 1). The site offers the shipped templates, one of them (106)
# in a newer version, and the two the maker adds (make-samples.sh's packages 109 and 110): three
# new templates for the installed suite.
install=$work/install
mkdir -p "$install" && unzip -q "$zip" -d "$install"
shipped=$install/Template
[ "$(find "$shipped" -mindepth 2 -maxdepth 2 -name template.info | wc -l)" -ge 8 ] ||
  { echo "test-site: $zip carries no shipped templates in Template"; exit 1; }
LUMORA_TEMPLATES=$shipped scripts/make-samples.sh "$work/samples" "$work/packages" >/dev/null ||
  { echo "test-site: make-samples.sh failed"; exit 1; }
templates=$work/templates
mkdir -p "$templates"
cp -r "$shipped/." "$templates/"
newer_template=$templates/snow
grep -aq '^ID=106' "$newer_template/template.info" || { echo "test-site: Template/snow is not template 106"; exit 1; }
LC_ALL=C sed -i 's/^Version=.*/Version=2\r/' "$newer_template/template.info"
for z in "$work"/packages/*.zip; do unzip -q "$z" -d "$templates"; done
oem_templates=$work/oem-templates
mkdir -p "$oem_templates" && cp -r "$shipped/ocean" "$oem_templates/"

menu=$work/menu
mkdir -p "$menu/img"
printf 'FWS menu movie' > "$menu/main.swf"
/usr/bin/convert -size 64x64 xc:'#2f6fd6' "$menu/img/menu.png"

newer_release=$work/newer
mkdir -p "$newer_release" && unzip -q "$zip" -d "$newer_release"
printf '%s' "$newer" > "$newer_release/Share/release.txt"

publish_older() {
  scripts/publish.sh --out "$work/site-older" --base "$base" --version "$older" --templates "$templates" \
    --release "$zip" --menu "$menu" --local-manifest "$work/older-version.xml" >"$logs/site-publish.log" 2>&1
}
check "publish the older release" publish_older
# The installation's record of installed versions, as the release carries it, is the one the
# site's manifest matches.
check "the release carries the site's record of its versions" cmp -s "$install/version.xml" "$work/older-version.xml"
printf '[GLOBAL]\r\nEdition=test\r\nPublisher=%s\r\nServer=%s\r\n' \
  "$(tr -d '\r' <"$install/Edition.ini" | sed -n 's/^Publisher=//p')" "$base" > "$install/Edition.ini.new"
mv "$install/Edition.ini.new" "$install/Edition.ini"

publish() {  # OUT
  scripts/publish.sh --out "$1" --base "$base" --version "$newer" --templates "$templates" \
    --release "$newer_release" --menu "$menu" --edition oem --templates "$oem_templates" >>"$logs/site-publish.log" 2>&1
}
check "publish the newer release" publish "$work/site"
sed 's/^/   /' "$logs/site-publish.log" | grep -v '^   publish:' | tail -12
# Again from the same input, with every input file's time changed: the same bytes.
same_again() {
  find "$templates" "$menu" "$newer_release" -exec touch -d '2030-05-05 12:00' {} + &&
    publish "$work/site-again" && diff -r "$work/site" "$work/site-again" >/dev/null
}
check "publishing twice writes the same bytes" same_again
# The check refuses a package the programs would refuse.
damaged_refused() {
  cp -r "$work/site" "$work/site-damaged"
  local pkg
  pkg=$(ls "$work"/site-damaged/p/106-*.zip)
  printf 'XXXX' | dd of="$pkg" bs=1 seek=200 conv=notrunc status=none
  ! build/native/site/site_check "$work/site-damaged" "$base" >/dev/null 2>&1
}
check "the site check refuses a damaged package" damaged_refused

# Inputs the tool refuses, with the reason: NAME | what is changed | words of the message.
bad_input=$work/bad
refused() {  # NAME SETUP MESSAGE, SETUP a function that prepares $bad_input and sets args
  rm -rf "$bad_input" && mkdir -p "$bad_input/t" "$bad_input/out"
  cp -r "$shipped/snow" "$bad_input/t/"
  args=(--out "$bad_input/out" --base "$base" --version "$newer" --templates "$bad_input/t" --release "$newer_release" --menu "$menu")
  "$2"
  local msg
  msg=$(scripts/publish.sh "${args[@]}" 2>&1) && { bad "$1 (published)"; return; }
  if grep -qF "$3" <<<"$msg"; then ok "$1"; else bad "$1 (said: $msg)"; fi
}
twice() { cp -r "$bad_input/t/snow" "$bad_input/t/copy"; }
no_id() { LC_ALL=C sed -i 's/^ID=.*/ID=0\r/' "$bad_input/t/snow/template.info"; }
unsigned() { cp -r "$newer_release" "$bad_input/r" && printf "MZ unsigned" > "$bad_input/r/Lumora.exe"; args[9]=$bad_input/r; }
secure() { args[3]=https://127.0.0.1; }
path_edition() { args+=(--edition ../x --templates "$bad_input/t"); }
menu_clash() { cp -r "$menu" "$bad_input/m" && printf 'x' > "$bad_input/m/loading.swf"; args[11]=$bad_input/m; }
not_a_site() { printf 'mine' > "$bad_input/out/notes.txt"; }
refused "a template ID twice is refused" twice "template ID 106 twice"
refused "a template without a positive ID is refused" no_id "ID and Version must be positive"
refused "an unsigned program in the release is refused" unsigned "Lumora.exe is not signed"
refused "an https base is refused (the program takes only http:// packages)" secure "must begin with http://"
refused "an edition name that is a path is refused" path_edition "letters, digits"
refused "a file both the release and the menu folder hold is refused" menu_clash "both hold Menu/loading.swf"
refused "an out folder that holds something else is kept" not_a_site "holds something other than a site"
[ "$(cat "$bad_input/out/notes.txt")" = mine ] || bad "the folder that is not a site was touched"

# The server block for /etc/nginx as the repository gives it, with this machine's paths.
example_valid() {
  local t=$work/example
  mkdir -p "$t/logs"
  sed -e "s|listen 80;|listen 127.0.0.1:$port;|; /listen \[::\]/d; s|/srv/lumora/site|$work/site|" \
      -e "s|/var/log/nginx/|$t/logs/|; s|/etc/nginx/snippets/lumora-site.conf|$root/site/nginx/lumora-site.conf|" \
      site/nginx/lumora.conf > "$t/lumora.conf"
  printf 'pid %s/nginx.pid;\nerror_log %s/logs/error.log;\nevents {}\nhttp {\n include /etc/nginx/mime.types;\n include %s/lumora.conf;\n}\n' \
    "$t" "$t" "$t" > "$t/nginx.conf"
  /usr/sbin/nginx -t -q -p "$t" -c "$t/nginx.conf"
}
check "the server block for /etc/nginx is valid" example_valid

scripts/site-server.sh start "$prefix" "$work/site" "$port" >/dev/null || { bad "nginx starts"; exit 1; }
ok "nginx serves the site on 127.0.0.1:$port"

# The answers over HTTP: NAME | curl arguments | expected "status type" | header that must appear
q="mac=0011AABBCCDD&edition=test&release=$older"
pkg106=$(cd "$work/site" && ls p/106-*.zip)
http_cases=(
  "HEAD of the probe|-I $base/v2/ad.php|200 text/html; charset=utf-8|Cache-Control: public, max-age=60"
  "the version list with any query|$base/v2/version.php?$q|200 text/xml|Cache-Control: public, max-age=60"
  "the chooser answers a POST like a GET|-X POST -H Content-Type:text/xml --data <templates></templates> $base/v2/template.php?$q|200 text/html; charset=utf-8|"
  "HEAD of the update manifest|-I $base/v2/update.php?edition=test&mac=|200 text/xml|"
  "the menu manifest|$base/v2/ravelin.php?edition=test&mac=|200 text/xml|"
  "a package lives long|-I $base/$pkg106|200 application/zip|Cache-Control: public, max-age=31536000, immutable"
  "an unknown path|$base/v2/other.php|404 text/html|"
)
for c in "${http_cases[@]}"; do
  IFS='|' read -r name args want header <<<"$c"
  # shellcheck disable=SC2086
  got=$(curl -s -o "$work/answer" -D "$work/headers" -w '%{http_code} %{content_type}' $args)
  if [ "$got" = "$want" ] && { [ -z "$header" ] || grep -qiF "$header" "$work/headers"; }; then ok "$name"
  else bad "$name (got: $got)"; fi
done
edition_case() {  # EDITION PATH EXPECTED-FILE
  curl -s "$base/$2?mac=1&edition=$1&release=1" -o "$work/answer" && cmp -s "$work/answer" "$work/site/$3"
}
check "an edition with its own list gets it" edition_case oem v2/version.php e/oem/v2/version.php
check "an edition without its own manifest gets the default" edition_case oem v2/update.php v2/update.php
post_edition() {
  curl -s -X POST -H 'Content-Type: text/xml' --data '<templates></templates>' "$base/v2/template.php?mac=1&edition=oem&release=1" \
    -o "$work/answer" && cmp -s "$work/answer" "$work/site/e/oem/v2/template.php"
}
check "an edition's chooser answers its POST" post_edition
check "an unknown edition gets the default" edition_case nobody v2/version.php v2/version.php
check "an edition that is a path gets the default" edition_case ../e/oem v2/version.php v2/version.php

# The pages in a real engine.
LUMORA_ARTEFACTS=${LUMORA_SHOTS:-$root/build/screenshots/site} node tests/chromium/site_pages_test.js "$base" \
  >"$logs/site-chromium.log" 2>&1
chromium_rc=$?
sed 's/^/   /' "$logs/site-chromium.log" | grep -v '^   ok ' | tail -12
grep -E '^(ok|FAIL) ' "$logs/site-chromium.log"
[ "$chromium_rc" = 0 ] || grep -q '^FAIL ' "$logs/site-chromium.log" || bad "site pages in chromium"

# The real programs under Wine.
source scripts/wine-env.sh
wine_start --private-x
trap 'wine_stop; stop_site' EXIT
export LUMORA_BIN LUMORA_STANDINS LUMORA_SITE LUMORA_SITE_ROOT LUMORA_SITE_INSTALL LUMORA_SITE_MENU LUMORA_SITE_VERSION
LUMORA_BIN=$(wine_path build/win64/bin)
LUMORA_STANDINS=$(wine_path build/win64/standins)
LUMORA_SITE=$base
LUMORA_SITE_ROOT=$(wine_path "$work/site")
LUMORA_SITE_INSTALL=$(wine_path "$install")
LUMORA_SITE_MENU=$(wine_path "$menu")
LUMORA_SITE_VERSION=$newer
export LUMORA_ARTEFACTS
mkdir -p "$root/build/screenshots/site"
LUMORA_ARTEFACTS=$(wine_path "$root/build/screenshots/site")
wine_exec build/win64/tests/wine_tests.exe --gtest_filter='SiteTest*' >"$logs/site-wine.log" 2>&1
wine_rc=$?
wine_stop
trap stop_site EXIT
grep -aE '^\[       OK \]|^\[  FAILED  \] Site' "$logs/site-wine.log" | sed -E 's/^\[       OK \] ([A-Za-z0-9_.]*).*/ok    \1/; s/^\[  FAILED  \] ([A-Za-z0-9_.]*).*/FAIL  \1/' | sort -u
grep -aE 'Failure|error:' -A3 "$logs/site-wine.log" | head -30 | sed 's/^/   /'
n_ok=$(grep -acE '^\[       OK \] SiteTest' "$logs/site-wine.log")
[ "$wine_rc" = 0 ] && [ "$n_ok" -gt 0 ] || failed=$((failed + 1))
for bmp in "$root"/build/screenshots/site/*.bmp; do
  [ -e "$bmp" ] && /usr/bin/convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"
done

# A load figure (printed, not asserted): what one machine serves, bounded in count and time.
load() {  # NAME PATH
  local out
  out=$(ab -q -k -c 16 -t 10 -n 20000 "$base$2" 2>&1)
  printf '   load %-34s %8s requests/s, %s KB/s (%s requests, %s failed)\n' "$1" \
    "$(sed -n 's/^Requests per second: *\([0-9.]*\).*/\1/p' <<<"$out")" \
    "$(sed -n 's/^Transfer rate: *\([0-9.]*\).*/\1/p' <<<"$out")" \
    "$(sed -n 's/^Complete requests: *//p' <<<"$out")" "$(sed -n 's/^Failed requests: *//p' <<<"$out")"
}
# The package nearest to 400 KB.
big_pkg=$(cd "$work/site" && stat -c '%s %n' p/*.zip | awk '{ d = $1 - 409600; print (d < 0 ? -d : d), $2 }' | sort -n | sed -n '1s/^[0-9]* //p')
load "the version list" "/v2/version.php?$q"
load "a package of $(( $(stat -c %s "$work/site/$big_pkg") / 1024 )) KB" "/$big_pkg"

[ "$failed" = 0 ]
