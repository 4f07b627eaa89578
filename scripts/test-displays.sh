#!/usr/bin/env bash
# The photo desktop on the screens of today under Wine: one run of the display test per screen
# size and DPI (a private Xvfb of that size, the prefix's LogPixels), then the prefix back at 96.
# With --two-monitors, instead, the host on two monitors: a private Xorg (as root) with two dummy
# screens joined by Xinerama (tests/displays/two-monitors.conf), which Wine reports as two monitors
# once its X11 driver leaves XVidMode alone (its desktop process fails on the second screen's modes
# otherwise); needs Debian's xserver-xorg-core and xserver-xorg-video-dummy.
# Usage: scripts/test-displays.sh [--two-monitors | combination...]   (default: all combinations,
# as "1920x1080@120")
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
combos=("$@")
((${#combos[@]})) || combos=(1366x768@96 1920x1080@120 2560x1440@144 3840x2160@192 1920x1080@192)
source scripts/wine-env.sh
export LUMORA_BIN LUMORA_STANDINS LUMORA_DISPLAY
LUMORA_BIN=$(wine_path build/win64/bin)
LUMORA_STANDINS=$(wine_path build/win64/standins)
failed=()
# A run that skipped or found no test is no pass.
run_display_test() {
  wine_exec build/win64/tests/wine_tests.exe --gtest_filter="DisplayScaleTest.$1" >"$tmp/out" 2>&1 &&
    grep -q '^\[  PASSED  \] 1 test' "$tmp/out" && ! grep -q '^\[  SKIPPED \]' "$tmp/out" || { cat "$tmp/out"; return 1; }
}
tmp=$(mktemp -d)
restore() { wine_stop; wine_dpi 96; rm -rf "$tmp"; }
trap restore EXIT

if [ "${1:-}" = --two-monitors ]; then
  [ -x /usr/lib/xorg/Xorg ] && [ -f /usr/lib/xorg/modules/drivers/dummy_drv.so ] ||
    { echo "needs xserver-xorg-core and xserver-xorg-video-dummy" >&2; exit 1; }
  for n in $(seq 150 190); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
  done
  Xorg ":$n" -config "$root/tests/displays/two-monitors.conf" -noreset -nolisten tcp -novtswitch -sharevts \
    -logfile "$tmp/xorg.log" >/dev/null 2>&1 &
  xorg=$!
  stop_xorg() { restore; kill "$xorg" 2>/dev/null; wait "$xorg" 2>/dev/null; }
  trap stop_xorg EXIT
  for i in $(seq 1 200); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.05; done
  export DISPLAY=":$n" LUMORA_DISPLAY=two
  wine_start
  trap stop_xorg EXIT  # wine_start set its own
  "$WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v UseXVidMode /d N /f >/dev/null 2>&1
  "$WINESERVER" -w
  rc=0
  run_display_test TheFrameGoesToTheMonitorTheSettingNames || rc=1
  "$WINE64" reg delete 'HKCU\Software\Wine\X11 Driver' /v UseXVidMode /f >/dev/null 2>&1
  "$WINESERVER" -w
  [ $rc = 0 ] && echo "two-monitor test passed" || echo "two-monitor test failed" >&2
  exit $rc
fi
for combo in "${combos[@]}"; do
  LUMORA_DISPLAY=$combo
  wine_start --private-x --screen "${combo%@*}"
  trap restore EXIT  # wine_start set its own
  wine_dpi "${combo#*@}"
  run_display_test FrameBackgroundAndPhotosFitTheScreen || failed+=("$combo")
  wine_stop
done
restore
trap - EXIT
if ((${#failed[@]})); then
  echo "display tests failed on: ${failed[*]}" >&2
  exit 1
fi
echo "display tests passed on: ${combos[*]}"
