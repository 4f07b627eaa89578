#!/usr/bin/env bash
# Publishes the maker's site and reads it back with the programs' own readers:
#   scripts/publish.sh --out SITE --base http://HOST --version V --templates DIR --release DIR|ZIP \
#                      --menu DIR [...]            (all options: python3 site/publish.py --help)
# The check (site_check) comes from the native build; it is built here when missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="" base=""
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case ${args[i]} in
    --out) out=${args[i + 1]:-} ;;
    --base) base=${args[i + 1]:-} ;;
  esac
done
check=${LUMORA_SITE_CHECK:-$root/build/native/site/site_check}
if [ ! -x "$check" ]; then
  cmake --preset native >/dev/null && cmake --build "$root/build/native" --target site_check >/dev/null
fi
python3 "$root/site/publish.py" "$@"
[ -n "$out" ] || exit 0  # --help
"$check" "$out" "$base"
