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
# manifest (resource 1) asking for asInvoker with that DPI choice. The zip must hold at least eight
# complete templates under Template/ (each as the main program's catalogue and the desktop host read
# it, with a 190 x 140 preview that is not flat and backgrounds that cover the screens they serve
# as they are), and the installer must be within 25 MB. Prints what is wrong; exit 1.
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
# The templates: template.info (GBK) with a positive ID and the files it names; what the desktop
# host reads; the preview; the backgrounds, anchored bottom-right, as large as the screens of their
# class (up to 2560 x 1440 for the wide one, 1024 wide for the other); masks of one size.
complete=0
for info in "$work"/x/Template/*/template.info; do
  [ -f "$info" ] || continue
  dir=$(dirname "$info") name=Template/$(basename "$(dirname "$info")")
  text=$(iconv -f GBK -t UTF-8 "$info" 2>/dev/null | tr -d '\r') || { fail "$name: template.info is not GBK"; continue; }
  key() { sed -n "s/^$1=//p" <<<"$text" | head -1; }
  id=$(key ID)
  [[ "$id" =~ ^[0-9]+$ ]] && [ "$id" -gt 0 ] || { fail "$name: no positive ID"; continue; }
  ok=1
  preview=$(key Preview) html1=$(key HTML1) html2=$(key HTML2)
  for f in "${preview:-preview.jpg}" "${html1:-1024.htm}" "${html2:-1280.htm}" bg_1024.jpg bg_1280.jpg \
           config_1024.xml config_1280.xml mask.gif; do
    [ -f "$dir/$f" ] || { fail "$name: $f is missing"; ok=0; }
  done
  [ "$ok" = 1 ] || continue
  [ -n "$(key Category)" ] || { fail "$name: no category"; ok=0; }
  read -r pw ph sd < <(/usr/bin/identify -format '%w %h %[fx:standard_deviation]\n' "$dir/${preview:-preview.jpg}" 2>/dev/null | head -1)
  [ "${pw:-0}x${ph:-0}" = 190x140 ] || { fail "$name: the preview is ${pw:-?}x${ph:-?}, not 190x140"; ok=0; }
  awk -v s="${sd:-0}" 'BEGIN { exit !(s > 0.05) }' || { fail "$name: the preview is flat"; ok=0; }
  for c in 1024:1024:1440 1280:2560:1440; do
    IFS=: read -r cls minw minh <<<"$c"
    read -r bw bh < <(/usr/bin/identify -format '%w %h\n' "$dir/bg_$cls.jpg" 2>/dev/null | head -1)
    [ "${bw:-0}" -ge "$minw" ] && [ "${bh:-0}" -ge "$minh" ] || { fail "$name: bg_$cls.jpg is ${bw:-?}x${bh:-?}, under ${minw}x$minh"; ok=0; }
    grep -qiE '<template[[:space:]][^>]*width="[0-9]+"[^>]*height="[0-9]+"' "$dir/config_$cls.xml" || { fail "$name: config_$cls.xml has no placement"; ok=0; }
  done
  if [ -f "$dir/mask.png" ]; then
    [ "$(/usr/bin/identify -format '%wx%h' "$dir/mask.gif[0]")" = "$(/usr/bin/identify -format '%wx%h' "$dir/mask.png")" ] ||
      { fail "$name: mask.png and mask.gif differ in size"; ok=0; }
  fi
  [ "$ok" = 1 ] && complete=$((complete + 1))
done
[ "$complete" -ge 8 ] || fail "the zip holds $complete complete templates, fewer than eight"
if [ -n "$installer" ]; then
  size=$(stat -c %s "$installer")
  [ "$size" -le $((25 * 1024 * 1024)) ] || fail "the installer is $size bytes, over 25 MB"
fi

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
