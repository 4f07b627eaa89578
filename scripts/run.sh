#!/usr/bin/env bash
# Runs the suite under Wine: builds the Windows programs, lays out an install folder in
# build/run/ and starts the programs there, on $DISPLAY or on a private Xvfb when there is none.
# A screenshot is saved to build/screenshots/run.png. With a private display the run ends after
# the screenshot; on a real display it lasts until the program is closed.
#   scripts/run.sh desktop   the photo desktop from end to end, without Flash: the stand-in shell
#                            runs, the main program starts, a stand-in for the person selects the
#                            ocean sample template and presses "设为桌面"; the host the main program
#                            starts attaches under the shell's view and plays the photos
#                            (build/screenshots/desktop-attached.png; what it saw goes to
#                            build/run/set-desktop.txt). Wine draws no window attached into another
#                            process's window, so that screenshot shows the shell and the main
#                            program but not the photos: the host is then ended and started again
#                            without the shell, as a top-level window on the same generated folder,
#                            and its photos are saved to desktop-1.png and, with the next photo,
#                            desktop-2.png.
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

source scripts/wine-env.sh
private=0
[ -z "${DISPLAY:-}" ] && private=1
wine_start
# Saves the screen to $1 once something besides one plain colour is drawn.
shot_when_drawn() {
  local sd
  for _ in $(seq 1 150); do
    /usr/bin/import -window root "$1" 2>/dev/null || true
    sd=$(/usr/bin/convert "$1" -format '%[fx:standard_deviation]' info: 2>/dev/null || echo 0)
    [ "$sd" != 0 ] && return 0
    sleep 0.2
  done
}
if [ "$mode" = desktop ]; then
  standins="$root/build/win64/standins"
  result="$root/build/run/set-desktop.txt"
  rm -f "$result" "$install/Glowpane.ini"
  wine_exec "$standins/progman.exe" &
  wine_exec "$install/Lumora.exe" &
  if ! wine_exec "$standins/press_set_desktop.exe" press '\ocean' "$(wine_path "$result")"; then
    cat "$result" 2>/dev/null || echo "the main program did not come up"
    wine_stop
    exit 1
  fi
  cat "$result"
  /usr/bin/import -window root "$root/build/screenshots/desktop-attached.png"
  echo "screenshot: $root/build/screenshots/desktop-attached.png"
  wine_exec "$standins/press_set_desktop.exe" finish
  # The same generated desktop, the host as a top-level window, which Wine draws.
  wine_exec "$install/Duskwall.exe" &
  shot_when_drawn "$root/build/screenshots/desktop-1.png"
  sleep 1  # the first photo has been painted by then
  /usr/bin/import -window root "$root/build/screenshots/desktop-1.png"
  sleep 5  # the next photo comes after four seconds and its cross-fade
  /usr/bin/import -window root "$root/build/screenshots/desktop-2.png"
  echo "screenshots: $root/build/screenshots/desktop-1.png desktop-2.png"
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
