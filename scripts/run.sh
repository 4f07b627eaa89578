#!/usr/bin/env bash
# Runs the suite under Wine: builds the Windows programs, lays out an install folder in
# build/run/ and starts the programs there, on $DISPLAY or on a private Xvfb when there is none.
# A screenshot is saved to build/screenshots/run.png. With a private display the run ends after
# the screenshot; on a real display it lasts until the program is closed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh
cmake --preset win64 >/dev/null
cmake --build build/win64 -j"$(nproc)" >/dev/null

install="$root/build/run/install"
rm -rf "$install"
mkdir -p "$install" "$root/build/screenshots"
cp -r build/win64/bin/. "$install/"
cp -r dist-data/. "$install/"
[ -x scripts/make-samples.sh ] && scripts/make-samples.sh "$install"

source scripts/wine-env.sh
private=0
[ -z "${DISPLAY:-}" ] && private=1
wine_start
main="$install/Lumora.exe"
[ -f "$main" ] || main="$install/Menu/Hollowframe.exe"
wine_exec "$main" &
app=$!
shot="$root/build/screenshots/run.png"
# Wait until something is drawn (the screen is one plain colour before), then let it settle.
for _ in $(seq 1 100); do
  /usr/bin/import -window root "$shot" 2>/dev/null || true
  sd=$(/usr/bin/convert "$shot" -format '%[fx:standard_deviation]' info: 2>/dev/null || echo 0)
  [ "$sd" != 0 ] && break
  sleep 0.1
done
if [ "$(basename "$main")" = Lumora.exe ]; then
  cp "$shot" "$root/build/screenshots/splash.png"
  for _ in $(seq 1 150); do
    xwininfo -root -tree 2>/dev/null | grep -q 'Lumora--' && break
    sleep 0.1
  done
  sleep 1
  /usr/bin/import -window root "$shot"
fi
echo "screenshot: $shot"
if [ "$private" = 1 ]; then
  wine_stop
else
  wait "$app" || true
fi
