#!/usr/bin/env bash
# Lays sample templates, shared files and a photo folder into an install folder, so that a fresh
# run has something to show: scripts/make-samples.sh INSTALL_FOLDER [PACKAGE_FOLDER]
# With PACKAGE_FOLDER it also writes two templates that are not installed as the server's
# packages: PACKAGE_FOLDER/106.zip and 107.zip (a folder entry before the files, as packages are).
set -euo pipefail
install=${1:?usage: make-samples.sh INSTALL_FOLDER [PACKAGE_FOLDER]}
packages=${2:-}
convert=/usr/bin/convert
font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
photos="$install/../photos"
mkdir -p "$install/Template" "$install/Share" "$photos"

# id|folder|name|categories|colour 1|colour 2
templates=(
  "101|spring|春日花园|自然, 花卉|#7fc97f|#2e7d32"
  "102|ocean|蔚蓝海岸|自然,海洋|#4fc3f7|#01579b"
  "103|night|城市夜色|城市|#5c6bc0|#1a1a40"
  "104|family/album|家庭相册|亲情, 生活|#ffb74d|#e65100"
  "105|travel|旅行足迹|生活,旅行|#f06292|#880e4f"
)
# make_template FOLDER ID NAME CATEGORIES COLOUR1 COLOUR2 BACKGROUND: template.info (GBK), a
# 190 × 140 preview with the name, and a page with its background (an ImageMagick source) for
# each screen width.
make_template() {
  local dir=$1 id=$2 name=$3 cats=$4 c1=$5 c2=$6 bg=$7
  mkdir -p "$dir"
  printf '[Template]\r\nID=%s\r\nVersion=1\r\nName=%s\r\nPreview=preview.jpg\r\nHTML1=1024.htm\r\nHTML2=1280.htm\r\nCategory=%s\r\n' \
    "$id" "$name" "$cats" | iconv -f UTF-8 -t GBK > "$dir/template.info"
  $convert -size 190x140 "gradient:$c1-$c2" \
    -fill 'rgba(255,255,255,0.85)' -draw 'roundrectangle 20,30 170,110 10,10' \
    -fill "$c2" -font "$font" -pointsize 22 -gravity center -annotate +0+0 "$name" \
    -quality 90 "$dir/preview.jpg"
  for w in 1024 1280; do
    $convert -size ${w}x$((w * 3 / 4)) "$bg" -quality 85 "$dir/bg_$w.jpg"
    printf '<html><head><meta charset="utf-8"><title>%s</title></head><body style="margin:0;background:url(bg_%s.jpg)"><h1>%s</h1></body></html>\r\n' \
      "$name" "$w" "$name" > "$dir/$w.htm"
  done
}
for t in "${templates[@]}"; do
  IFS='|' read -r id folder name cats c1 c2 <<<"$t"
  make_template "$install/Template/$folder" "$id" "$name" "$cats" "$c1" "$c2" "gradient:$c1-$c2"
done
# Offered by the server, not installed: made like the installed ones, then packed.
if [ -n "$packages" ]; then
  mkdir -p "$packages"
  packages=$(realpath "$packages")
  work=$(mktemp -d)
  for t in "106|snow|冬日雪景|自然|#e3f2fd|#546e7a" "107|sunset|落日余晖|自然,海洋|#ffcc80|#bf360c"; do
    IFS='|' read -r id folder name cats c1 c2 <<<"$t"
    make_template "$work/$id" "$id" "$name" "$cats" "$c1" "$c2" plasma:fractal
    rm -f "$packages/$id.zip"
    (cd "$work" && zip -q -r "$packages/$id.zip" "$id")
  done
  rm -rf "$work"
fi

# The placement of the photo window (the generation copies the shared files over the template, so
# the shared placement files are the ones the desktop host reads): 480 × 360 pixels, 40 from the
# right edge and 80 from the bottom.
for w in 1024 1280; do
  printf '<?xml version="1.0" encoding="gb2312"?>\r\n<config>\r\n\t<template width="480" height="360" scaleX="1" scaleY="1" toRight="40" toBottom="80" />\r\n</config>\r\n' \
    > "$install/Share/config_$w.xml"
done
# One template shapes its photo window: a black rounded rectangle on white is the visible part.
$convert -size 480x360 xc:white +antialias -fill black -draw 'roundrectangle 0,0 479,359 48,48' "$install/Template/ocean/mask.gif"

# A few photographic-looking pictures of the sizes the generation cares about.
sizes=(1200x900 900x1200 1024x768 800x600 1920x1080 600x600)
i=0
for s in "${sizes[@]}"; do
  i=$((i + 1))
  [ -f "$photos/photo$i.jpg" ] && continue
  $convert -size "$s" plasma:fractal -blur 0x2 -quality 92 "$photos/photo$i.jpg"
done
win_photos="Z:$(realpath "$photos" | tr '/' '\\')"
printf '[WallPaper]\r\nImagePath=%s\r\n' "$win_photos" > "$install/Wallpaper.ini"
