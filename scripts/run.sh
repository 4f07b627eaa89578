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
#   scripts/run.sh online    the main program's server features against the stand-in server and the
#                            stand-in browser control: the server offers two sample templates made
#                            by scripts/make-samples.sh; the tip shows, "下载模板" is pressed, the
#                            chooser loads (its page takes 3 s), its page picks both templates,
#                            and the download dialog fetches them slowly enough to be seen; then
#                            the list holds them. Screenshots: online-tip.png, online-chooser.png,
#                            online-download.png, online-done.png in build/screenshots.
#
# Every run installs the templates that ship with the release (as the build drew them) and, as the
# user's photo folder, real photographs: the nature photos of Debian's mate-backgrounds package
# (free licences), installed here when missing and never packed into the product. The desktop
# run also shows the main window with the template chosen (desktop-main.png) and the generated
# folder's screensaver page in chromium (desktop-saver.png). LUMORA_RUN_TEMPLATE picks another
# template folder for it (default ocean), LUMORA_RUN_SCREEN another screen size (default
# 1280x1024).
# LUMORA_RUN_NO_BUILD=1 skips the setup and the build (what is built already is run).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
step() { echo "run: $*"; }
mode=${1:-main}
if [ "${LUMORA_RUN_NO_BUILD:-}" != 1 ]; then
  step "checking the build tools (scripts/setup.sh)"
  scripts/setup.sh
  step "configuring the Windows build"
  cmake --preset win64 >/dev/null
  step "building the Windows programs and drawing the templates (minutes on a fresh machine)"
  cmake --build build/win64 -j"$(nproc)" >/dev/null
fi

install="$root/build/run/install"
photo_folder="$root/build/run/photos"
step "laying out the install folder in build/run/install"
rm -rf "$install" "$photo_folder"
mkdir -p "$install" "$photo_folder" "$root/build/screenshots"
cp -r build/win64/bin/. "$install/"
cp -r dist-data/. "$install/"
real=/usr/share/backgrounds/mate/nature
if ! ls "$real"/*.jpg >/dev/null 2>&1; then
  step "installing real photographs (Debian's mate-backgrounds)"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mate-backgrounds >/dev/null 2>&1 ||
    step "mate-backgrounds could not be installed: the sample photos stand in"
fi
if ls "$real"/*.jpg >/dev/null 2>&1; then
  cp "$real"/*.jpg "$photo_folder/"
  step "photo folder: $(ls "$photo_folder" | wc -l) photographs from $real"
fi
step "installing the shipped templates and the photo folder's setting"
LUMORA_TEMPLATES="$root/build/win64/shipped-templates" scripts/make-samples.sh "$install"
step "templates: $(ls "$install/Template" | tr '\n' ' ')"

# A private screen as large as the desktop run's virtual desktop, so the screenshots hold all of it.
screen_size=()
[ "$mode" = desktop ] && screen_size=(--screen "${LUMORA_RUN_SCREEN:-1280x1024}")
source scripts/wine-env.sh
private=0
[ -z "${DISPLAY:-}" ] && private=1
step "starting Wine"
wine_start "${screen_size[@]}"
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
  screen=${LUMORA_RUN_SCREEN:-1280x1024}
  choice=${LUMORA_RUN_TEMPLATE:-ocean}
  hold="$root/build/run/hold"
  rm -f "$hold"
  in_desktop() {
    local exe=$1
    shift
    wine_exec explorer /desktop=Lumora,"$screen" "$(wine_path "$exe")" "$@"
  }
  step "starting the stand-in shell and the main program ($screen; its browser panes hold it back about twenty seconds)"
  in_desktop "$standins/progman.exe" &
  in_desktop "$install/Lumora.exe" &
  in_desktop "$standins/press_set_desktop.exe" press "\\$choice" "$(wine_path "$result")" "$(wine_path "$hold")" &
  if wait_lines "$result" 400 1 && grep -q '^selected: ' "$result"; then
    sleep 0.5  # the selection painted
    /usr/bin/import -window root "$shots/desktop-main.png"
    step "screenshot: $shots/desktop-main.png (the main window, template $choice chosen)"
  fi
  touch "$hold"
  step "pressing 设为桌面: generating the photo desktop and starting the host"
  wait_lines "$result" 400 3 || true
  cat "$result" 2>/dev/null || echo "the main program did not come up"
  if ! grep -q '^playing: ' "$result" 2>/dev/null; then
    wine_stop
    exit 1
  fi
  /usr/bin/import -window root "$shots/desktop-attached.png"
  step "screenshot: $shots/desktop-attached.png"
  page=$(ls "$install"/Wallpaper/*.html 2>/dev/null | head -1)
  if [ -n "$page" ] && [ -d tests/chromium/node_modules ]; then
    step "the generated folder's screensaver page in chromium"
    if node tests/chromium/shoot_page.js "$page" "$shots/desktop-saver.png" "${screen%x*}" "${screen#*x}"; then
      step "screenshot: $shots/desktop-saver.png"
    fi
  fi
  step "ending the host, the main program and the shell"
  in_desktop "$standins/press_set_desktop.exe" finish "$(wine_path "$finished")" &
  wait_lines "$finished" 90 1 || true
  cat "$finished" 2>/dev/null || echo "not finished"
  # The same generated desktop, the host as a top-level window, which Wine draws, over the
  # wallpaper it composed.
  step "starting the host again as a top-level window over the wallpaper it composed"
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
  step "screenshots: $shots/desktop-1.png desktop-2.png"
  [ "$private" = 1 ] && wine_stop
  [ "$ok" = 1 ]
  exit $?
fi
if [ "$mode" = online ]; then
  shots="$root/build/screenshots"
  standins="$root/build/win64/standins"
  cmake --preset native >/dev/null
  cmake --build build/native --target standin_server >/dev/null
  pk="$root/build/run/packages"
  rm -rf "$pk"
  step "drawing the server's two sample templates"
  LUMORA_TEMPLATES="$root/build/win64/shipped-templates" scripts/make-samples.sh "$install" "$pk"
  rm -f "$root/build/run/server.port"
  build/native/tests/standins/server/standin_server --port-file "$root/build/run/server.port" >/dev/null 2>&1 &
  server=$!
  for _ in $(seq 1 100); do [ -s "$root/build/run/server.port" ] && break; sleep 0.1; done
  base="http://127.0.0.1:$(cat "$root/build/run/server.port")"
  put() {
    curl -s -X PUT -H 'Expect:' -H 'Content-Type: application/octet-stream' "$base/__answer?path=$1&$2" \
      --data-binary "$3" >/dev/null
  }
  printf '[GLOBAL]\r\nEdition=run\r\nPublisher=\r\nServer=%s\r\n' "$base" > "$install/Edition.ini"
  put /v2/ad.php type=text/html '<html><title>广告位</title></html>'
  offers=""
  for t in "109|秋日私语" "110|远方来信"; do
    IFS='|' read -r id name <<<"$t"
    size=$(stat -c %s "$pk/$id.zip")
    put "/pk/$id.zip" "type=application/zip&chunk_delay_ms=40" "@$pk/$id.zip"
    offers+="<template><id>$id</id><version>1</version><name>$name</name><url>$base/pk/$id.zip</url><size>$size</size></template>"
  done
  put /v2/version.php type=text/xml "<templates>$offers</templates>"
  put /v2/template.php "type=text/html&delay_ms=3000" '<html><title>模板</title><!--standin: external IM_LumoraUpdate 109,110--></html>'
  # The stand-in browser control in place of Wine's, which renders nothing.
  clsid='HKLM\Software\Classes\CLSID\{8856F961-340A-11D0-A96B-00C04FD705A2}\InprocServer32'
  # reg prints the default value's localized name in the prefix's code page: byte-wise sed.
  previous=$(wine_exec reg query "$clsid" /ve 2>/dev/null | tr -d '\r' | LC_ALL=C sed -n 's/.*REG_SZ[[:space:]]*//p' | head -1)
  wine_exec reg add "$clsid" /ve /d "$(wine_path "$standins/WebBrowserStandin.dll")" /f >/dev/null 2>&1
  wine_exec reg add "$clsid" /v ThreadingModel /d Apartment /f >/dev/null 2>&1
  has_window() { xwininfo -root -tree 2>/dev/null | grep -q "$1"; }
  wait_window() { for _ in $(seq 1 300); do has_window "$1" && return 0; sleep 0.1; done; return 1; }
  wine_exec "$install/Lumora.exe" &
  result="$root/build/run/online.txt"
  wine_exec "$standins/press_set_desktop.exe" tip "$(wine_path "$result")" || true
  cat "$result" 2>/dev/null || true
  /usr/bin/import -window root "$shots/online-tip.png"
  wine_exec "$standins/press_set_desktop.exe" download "$(wine_path "$result")" || true
  wait_window '请选择模板' && /usr/bin/import -window root "$shots/online-chooser.png"
  if wait_window '正在更新模板'; then
    sleep 2  # a few pieces of the slow package have arrived
    /usr/bin/import -window root "$shots/online-download.png"
    for _ in $(seq 1 600); do has_window '正在更新模板' || break; sleep 0.1; done
  fi
  sleep 1
  /usr/bin/import -window root "$shots/online-done.png"
  echo "screenshots: $shots/online-tip.png online-chooser.png online-download.png online-done.png"
  wine_exec "$standins/press_set_desktop.exe" finish || true
  if [ -n "$previous" ]; then wine_exec reg add "$clsid" /ve /d "$previous" /f >/dev/null 2>&1 || true; fi
  # Ended as the test command ends it: a quit request can wait behind a connection still open.
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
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
  # Wine's own browser control renders nothing and stalls about ten seconds on each of the main
  # window's two panes before the window shows (on Windows the panes load while it is up): a minute.
  for _ in $(seq 1 600); do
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
