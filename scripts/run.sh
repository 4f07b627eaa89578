#!/usr/bin/env bash
# Runs the suite under Wine: builds the Windows programs, lays out an install folder in
# build/run/ and starts the programs there, on $DISPLAY or on a private Xvfb when there is none.
# A screenshot is saved to build/screenshots/run.png. With a private display the run ends after
# the screenshot; on a real display it lasts until the program is closed.
#   scripts/run.sh desktop   the photo desktop from end to end, without Flash, in a Wine virtual
#                            desktop (1280 × 1024), whose desktop window draws the system's
#                            wallpaper as the user's desktop does: the stand-in shell runs, the main
#                            program starts, a stand-in for the person selects the ocean sample
#                            template and presses "设为桌面"; the host the main program starts
#                            attaches under the shell's view and plays the photos
#                            (build/screenshots/desktop-attached.png; what it saw goes to
#                            build/run/set-desktop.txt). Wine draws no window attached into another
#                            process's window, so that screenshot shows the composed wallpaper but
#                            not the photos: the host is then ended and started again without the
#                            shell, as a top-level window on the same generated folder, and the
#                            composed wallpaper is seen around its photo window: desktop-1.png and,
#                            with the next photo, desktop-2.png.
# LUMORA_RUN_NO_BUILD=1 skips the setup and the build (what is built already is run).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if [ "${LUMORA_RUN_NO_BUILD:-}" != 1 ]; then
  scripts/setup.sh
  cmake --preset win64 >/dev/null
  cmake --build build/win64 -j"$(nproc)" >/dev/null
fi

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
# Waits up to $2 seconds for file $1 to hold at least $3 lines.
wait_lines() {
  local i
  for i in $(seq 1 $(($2 * 5))); do
    [ -f "$1" ] && [ "$(wc -l <"$1")" -ge "$3" ] && return 0
    sleep 0.2
  done
  return 1
}
if [ "$mode" = desktop ]; then
  standins="$root/build/win64/standins"
  shots="$root/build/screenshots"
  result="$root/build/run/set-desktop.txt"
  finished="$root/build/run/finish.txt"
  photos="$root/build/run/photos.txt"
  rm -f "$result" "$finished" "$photos" "$install/Glowpane.ini"
  # Every program of the run in one virtual desktop (a program finds only the windows of its own
  # desktop). Started this way a program's exit code does not come back: the helper's files say
  # what happened.
  in_desktop() {
    local exe=$1
    shift
    wine_exec explorer /desktop=Lumora,1280x1024 "$(wine_path "$exe")" "$@"
  }
  in_desktop "$standins/progman.exe" &
  in_desktop "$install/Lumora.exe" &
  in_desktop "$standins/press_set_desktop.exe" press '\ocean' "$(wine_path "$result")" &
  wait_lines "$result" 400 1 || true
  cat "$result" 2>/dev/null || echo "the main program did not come up"
  if ! grep -q '^playing: ' "$result" 2>/dev/null; then
    wine_stop
    exit 1
  fi
  /usr/bin/import -window root "$shots/desktop-attached.png"
  echo "screenshot: $shots/desktop-attached.png"
  in_desktop "$standins/press_set_desktop.exe" finish "$(wine_path "$finished")" &
  wait_lines "$finished" 90 1 || true
  cat "$finished" 2>/dev/null || echo "not finished"
  # The same generated desktop, the host as a top-level window, which Wine draws, over the
  # wallpaper it composed.
  in_desktop "$install/Duskwall.exe" &
  in_desktop "$standins/press_set_desktop.exe" photos "$(wine_path "$photos")" &
  ok=1
  if wait_lines "$photos" 120 1 && grep -q '^photo: ' "$photos"; then
    sleep 0.5  # painted by then
    /usr/bin/import -window root "$shots/desktop-1.png"
  else
    ok=0
  fi
  if [ "$ok" = 1 ] && wait_lines "$photos" 60 2 && [ "$(grep -c '^photo: ' "$photos")" = 2 ]; then
    sleep 0.5
    /usr/bin/import -window root "$shots/desktop-2.png"
  else
    ok=0
  fi
  cat "$photos" 2>/dev/null || true
  echo "screenshots: $shots/desktop-1.png desktop-2.png"
  [ "$private" = 1 ] && wine_stop
  [ "$ok" = 1 ]
  exit $?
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
