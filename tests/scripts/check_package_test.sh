#!/usr/bin/env bash
# scripts/check-package.sh on the templates of a release: the release as built passes; each copy
# with one template damaged (a flat preview, a background smaller than the screens it serves, a
# template.info without a positive ID, masks of two sizes) fails and says why.
#   check_package_test.sh PRESET ARCH   (the release of build/PRESET, e.g. win64 64)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
preset=$1 arch=$2
table="$root/build/$preset/package-table.tsv" zip="$root/build/$preset/Lumora-release.zip"
ca=(--ca "$root/build/$preset/signing/test.crt")
[ -n "${LUMORA_SIGN_PFX:-}" ] && ca=()
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check_package_test: $*"; status=1; }
status=0
mkdir "$work/good"
(cd "$work/good" && unzip -q "$zip")
first=$(cd "$work/good/Template" && ls | head -1)

"$root/scripts/check-package.sh" "$table" "$zip" --arch "$arch" "${ca[@]}" >"$work/out" 2>&1 ||
  fail "the release as built fails: $(cat "$work/out")"

# name|what must be said|command run in the damaged template's folder
cases=(
  "flat preview|the preview is flat|convert -size 190x140 xc:'#808080' preview.jpg"
  "small background|bg_1280.jpg is 1920x1080|convert bg_1280.jpg -resize 1920x1080! bg_1280.jpg"
  "no positive ID|no positive ID|printf '[Template]\r\nID=0\r\nCategory=x\r\n' > template.info"
  "masks of two sizes|mask.png and mask.gif differ in size|convert mask.png -resize 50% mask.png"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name said command <<<"$c"
  rm -rf "$work/bad" "$work/bad.zip"
  cp -r "$work/good" "$work/bad"
  (cd "$work/bad/Template/$first" && eval "$command")
  (cd "$work/bad" && zip -q -r "$work/bad.zip" .)
  if "$root/scripts/check-package.sh" "$table" "$work/bad.zip" --arch "$arch" "${ca[@]}" >"$work/out" 2>&1; then
    fail "$name: passes"
  elif ! grep -q "$said" "$work/out"; then
    fail "$name: says $(cat "$work/out"), not \"$said\""
  fi
  # With seven complete templates left the count falls short too.
  [ "$name" = "no positive ID" ] && ! grep -q "fewer than eight" "$work/out" && fail "$name: not counted short"
done
[ "$status" = 0 ] && echo "check_package_test: ok (${#cases[@]} damaged releases refused)"
exit "$status"
