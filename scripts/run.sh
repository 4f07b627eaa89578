#!/usr/bin/env bash
# Runs the suite under Wine: builds the Windows programs, lays out an install folder in
# build/run/ and starts the programs there, on $DISPLAY or on a private Xvfb when there is none.
# A screenshot is saved to build/screenshots/run.png. With a private display the run ends after
# the screenshot; on a real display it lasts until the program is closed.
#   scripts/run.sh desktop   lays out the Wallpaper folder as "设为桌面" generates it (the ocean sample
#                            template, the shared files, the sample photos shrunk to 600 pixels,
#                            "list.xml") and starts the desktop host on it without Flash: the photo
#                            player's desktop is saved to build/screenshots/desktop-1.png and, a few
#                            seconds later with the next photo, desktop-2.png. Wine draws no window
#                            into another process's window, so the host runs without the stand-in
#                            shell here, as a top-level window in its place.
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

mode=${1:-main}

# The Wallpaper folder as the main program's generation writes it.
generate_wallpaper() {
  local wp="$install/Wallpaper" i=0 list size w h
  rm -rf "$wp"
  cp -r "$install/Template/ocean" "$wp"
  cp -r "$install/Share/." "$wp/"
  list=$'<?xml version=\'1.0\' encoding=\'UTF-8\'?>\r\n<photo>\r\n'
  for photo in "$install"/../photos/*.jpg; do
    /usr/bin/convert "$photo" -resize '600x600>' -quality 90 "$wp/$i.jpg"
    size=$(/usr/bin/identify -format '%w %h' "$wp/$i.jpg")
    w=${size% *} h=${size#* }
    list+=$(printf '\t<pic file_url="%d.jpg" title="%s" jpg_width="%d" jpg_height="%d" />\r\n' "$i" "$(basename "$photo")" "$w" "$h")
    list+=$'\r\n'
    i=$((i + 1))
  done
  printf '%s</photo>' "$list" > "$wp/list.xml"
  printf '[Glowpane]\r\nPhoto=1\r\n' > "$install/Glowpane.ini"
}

source scripts/wine-env.sh
private=0
[ -z "${DISPLAY:-}" ] && private=1
wine_start
if [ "$mode" = desktop ]; then
  generate_wallpaper
  wine_exec "$install/Duskwall.exe" &
  for n in 1 2; do
    shot="$root/build/screenshots/desktop-$n.png"
    sleep $((n == 1 ? 4 : 5))  # the first photo, then the next one after its cross-fade
    /usr/bin/import -window root "$shot"
    echo "screenshot: $shot"
  done
  [ "$private" = 1 ] && wine_stop
  exit 0
fi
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
