#!/usr/bin/env bash
# Makes templates, and lays sample templates, shared files and a photo folder into an install
# folder so that a fresh run has something to show.
#
#   make-samples.sh --templates OUT       the shipped templates of templates/catalogue.txt, each in
#                                         OUT/<folder> (what the build packs into Template\)
#   make-samples.sh INSTALL [PACKAGES]    the shipped templates into INSTALL/Template (copied from
#                                         $LUMORA_TEMPLATES when it names the build's, else made),
#                                         sample photos beside INSTALL and Wallpaper.ini naming them;
#                                         with PACKAGES also two templates that are not installed,
#                                         as the server's packages: PACKAGES/109.zip and 110.zip
#                                         (a folder entry before the files, as packages are)
#
# Needs Debian's python3 with python3-numpy and python3-pil, and the wqy-microhei font.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
python=/usr/bin/python3
catalogue="$root/templates/catalogue.txt"

# make_template FOLDER ID VERSION NAME CATEGORIES DESIGN PHOTOS: one complete template:
# template.info (GBK) and what the design draws (backgrounds with the frame, placement files,
# masks, the screensaver pages, and the preview with a photo of PHOTOS in its frame).
make_template() {
  local dir=$1 id=$2 version=$3 name=$4 cats=$5 design=$6 photos=$7
  mkdir -p "$dir"
  printf '[Template]\r\nID=%s\r\nVersion=%s\r\nName=%s\r\nPreview=preview.jpg\r\nHTML1=1024.htm\r\nHTML2=1280.htm\r\nCategory=%s\r\n' \
    "$id" "$version" "$name" "$cats" | iconv -f UTF-8 -t GBK > "$dir/template.info"
  "$python" "$root/templates/make.py" "$design" "$dir" "$photos"
}

# sample_photos FOLDER: the procedural sample photos (sample1.jpg ...).
sample_photos() {
  "$python" "$root/templates/photos.py" "$1"
}

# make_catalogue OUT: every shipped template, several at a time.
make_catalogue() {
  local out=$1 work
  work=$(mktemp -d)
  sample_photos "$work"
  mkdir -p "$out"
  local jobs=0 failed=0
  while IFS='|' read -r id folder version design name cats; do
    [[ -z "$id" || "$id" == \#* ]] && continue
    rm -rf "${out:?}/$folder"
    make_template "$out/$folder" "$id" "$version" "$name" "$cats" "$design" "$work" &
    jobs=$((jobs + 1))
    if [ "$jobs" -ge 4 ]; then wait -n || failed=1; jobs=$((jobs - 1)); fi
  done <"$catalogue"
  while [ "$jobs" -gt 0 ]; do wait -n || failed=1; jobs=$((jobs - 1)); done
  rm -rf "$work"
  return "$failed"
}

if [ "${1:-}" = --templates ]; then
  make_catalogue "${2:?usage: make-samples.sh --templates OUT}"
  exit 0
fi

install=${1:?usage: make-samples.sh INSTALL_FOLDER [PACKAGE_FOLDER]}
packages=${2:-}
photos="$install/../photos"
mkdir -p "$install/Template" "$install/Share" "$photos"
if [ -n "${LUMORA_TEMPLATES:-}" ] && [ -d "$LUMORA_TEMPLATES" ]; then
  cp -r "$LUMORA_TEMPLATES/." "$install/Template/"
else
  make_catalogue "$install/Template"
fi

# Offered by the server, not installed: made like the installed ones, then packed.
if [ -n "$packages" ]; then
  mkdir -p "$packages"
  packages=$(realpath "$packages")
  work=$(mktemp -d)
  sample_photos "$work/photos"
  for t in "109|autumn|秋日私语|自然, 生活" "110|travel|远方来信|旅行"; do
    IFS='|' read -r id design name cats <<<"$t"
    make_template "$work/$id" "$id" 1 "$name" "$cats" "$design" "$work/photos"
    rm -f "$packages/$id.zip"
    (cd "$work" && zip -q -r "$packages/$id.zip" "$id")
  done
  rm -rf "$work"
fi

# The user's photo folder: the sample photos, unless the folder holds photos already.
if ! ls "$photos"/*.jpg >/dev/null 2>&1; then
  sample_photos "$photos"
fi
win_photos="Z:$(realpath "$photos" | tr '/' '\\')"
printf '[WallPaper]\r\nImagePath=%s\r\n' "$win_photos" > "$install/Wallpaper.ini"
