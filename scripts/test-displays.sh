#!/usr/bin/env bash
# The photo desktop on the screens of today under Wine: one run of the display test per screen
# size and DPI (a private Xvfb of that size, the prefix's LogPixels), then the prefix back at 96.
# Usage: scripts/test-displays.sh [combination...]   (default: all of them, as "1920x1080@120")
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
tmp=$(mktemp -d)
restore() { wine_stop; wine_dpi 96; rm -rf "$tmp"; }
trap restore EXIT
for combo in "${combos[@]}"; do
  LUMORA_DISPLAY=$combo
  wine_start --private-x --screen "${combo%@*}"
  trap restore EXIT  # wine_start set its own
  wine_dpi "${combo#*@}"
  # A run that skipped or found no test is no pass.
  if ! wine_exec build/win64/tests/wine_tests.exe --gtest_filter='DisplayScaleTest.*' >"$tmp/out" 2>&1 ||
     ! grep -q '^\[  PASSED  \] 1 test' "$tmp/out" || grep -q '^\[  SKIPPED \]' "$tmp/out"; then
    cat "$tmp/out"
    failed+=("$combo")
  fi
  wine_stop
done
restore
trap - EXIT
if ((${#failed[@]})); then
  echo "display tests failed on: ${failed[*]}" >&2
  exit 1
fi
echo "display tests passed on: ${combos[*]}"
