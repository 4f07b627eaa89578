#!/usr/bin/env bash
# Checks a release against its package table (build/<preset>/package-table.tsv: path, 32-bit,
# signed, manifest):
#
#   check-package.sh TABLE ZIP [INSTALLER] [--arch 32|64] [--ca CERT]
#
# The zip must hold exactly the table's paths (folders end with /), the installer exactly its files
# (besides its own plug-ins and the uninstaller it writes). Every row marked 32-bit must be a PE of
# the build's architecture (--arch, default 32), every row marked signed must carry a SHA-256
# signature that verifies (against --ca when given), and every manifest row must carry an embedded
# manifest (resource 1) asking for asInvoker with that DPI choice. Prints what is wrong; exit 1.
set -uo pipefail
table=$(realpath "$1") zip=$(realpath "$2")
shift 2
installer="" arch=32 ca=""
while [ $# -gt 0 ]; do
  case "$1" in
    --arch) arch=$2; shift 2 ;;
    --ca) ca=$2; shift 2 ;;
    *) installer=$1; shift ;;
  esac
done
bad=0
fail() { echo "   package: $*"; bad=1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rows=$(grep -v '^#' "$table" | grep -v '^[[:space:]]*$')
cut -f1 <<<"$rows" | sort >"$work/expected"
grep -v '/$' "$work/expected" >"$work/expected-files"

unzip -Z1 "$zip" | sed 's|^\./||' | grep -v '^$' | sort >"$work/zip"
diff <(cat "$work/expected") "$work/zip" >"$work/diff" || fail "the zip differs from the table (< table, > zip): $(grep '^[<>]' "$work/diff" | tr '\n' ' ')"

if [ -n "$installer" ]; then
  7z l -slt "$installer" | sed -n 's/^Path = //p' | tail -n +2 | tr '\\' '/' \
    | grep -v -e '^\$PLUGINSDIR/' -e '^Uninstall\.exe$' -e '^\[[0-9]*\]$' | sort >"$work/setup"
  diff "$work/expected-files" "$work/setup" >"$work/diff" || fail "the installer differs from the table (< table, > installer): $(grep '^[<>]' "$work/diff" | tr '\n' ' ')"
  osslsigncode verify ${ca:+-CAfile "$ca"} -in "$installer" >"$work/verify" 2>&1 || fail "the installer's signature does not verify"
fi

mkdir -p "$work/x"
(cd "$work/x" && unzip -q "$zip")
pe_pattern='PE32 executable.*Intel 80386'
[ "$arch" = 64 ] && pe_pattern='PE32\+ executable.*x86-64'
while IFS=$'\t' read -r path is32 signed manifest; do
  f="$work/x/$path"
  [ -f "$f" ] || continue
  if [ "$is32" = yes ]; then
    file "$f" | grep -qE "$pe_pattern" || fail "$path is not a ${arch}-bit PE"
  fi
  if [ "$signed" = yes ]; then
    out=$(osslsigncode verify ${ca:+-CAfile "$ca"} -in "$f" 2>&1)
    grep -qi 'digest algorithm *: *sha256' <<<"$out" && grep -q '^Succeeded' <<<"$out" || fail "$path is not signed with SHA-256 (or its signature fails)"
  elif osslsigncode extract-signature -in "$f" -out "$work/sig" >/dev/null 2>&1; then
    fail "$path is signed but the table says it is not"
  fi
  if [ "$manifest" != "-" ]; then
    m=$(7z l "$f" 2>/dev/null | grep -oE '\.rsrc/([0-9]+/)?MANIFEST/1$' | head -1)
    if [ -z "$m" ]; then
      fail "$path has no manifest as resource 1"
    else
      xml=$(7z x -so "$f" "$m" 2>/dev/null)
      grep -q 'level="asInvoker"' <<<"$xml" || fail "$path: manifest does not ask for asInvoker"
      grep -q '8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a' <<<"$xml" || fail "$path: manifest names no Windows 10/11"
      case "$manifest" in
        unaware) want='<dpiAware[^>]*>false<' ;;
        system) want='<dpiAware[^>]*>true<' ;;
        permonitor) want='<dpiAware[^>]*>true/pm<' ;;
        *) want='$^'; fail "$path: unknown DPI choice $manifest in the table" ;;
      esac
      grep -qE "$want" <<<"$xml" || fail "$path: manifest's DPI is not $manifest"
    fi
  fi
done <<<"$rows"
[ "$bad" = 0 ]
