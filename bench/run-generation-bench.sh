#!/usr/bin/env bash
# Photo conversion of the generation against its peers, on the same files in the same run:
#   ours           generation_bench run (the whole generation, one thread)
#   vipsthumbnail  --size 600, all files in one process, quality 90
#   convert        -resize 600x600 -quality 90, one process per photo
#   libjpeg 1/8    the floor every JPEG reader pays: libjpeg-turbo decoding the same photos at 1/8
#                  scale, all entropy-coded data read, in one process (generation_bench floor)
# Three sets of 100 photographic-looking JPEGs (quality 92, 4:2:0) are made once and kept; the
# third ("phone") is stored as phones store photos: sideways with an orientation tag and in
# Display P3 with its profile, so turning upright and converting colours are in its figures.
# Beside it, the template catalogue of the main window's start: 500 installed templates (400x300
# previews), ours (scan, order, categories, previews) against vipsthumbnail making the same 500
# previews at 190x140 in one process. Goal: ours under 1 s.
# Then the quality of shrink-on-load (PSNR of the generated pixels against the exact area average
# of the full decode, on every photo of both sets and on a photo of fine detail, with side-by-side
# pictures in the work folder), one 108 MP photo (full decode against shrink-on-load), and the
# host's template apply at 1920x1080 and 2560x1440 against convert doing its picture work, and the
# 12 MP set written for a 1200-pixel frame against the same at 600 pixels, and the apply from a
# template's background enlarged to cover 1920x1080, 2880x1800 and 3840x2160 screens.
# Usage: bench/run-generation-bench.sh [build folder] [work folder] [runs]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/native}
work=${2:-${TMPDIR:-/tmp}/lumora-generation-bench}
runs=${3:-3}
count=100
bench=$build/bench/generation_bench
if [ ! -x "$bench" ]; then
  echo "missing $bench: cmake --preset native && cmake --build build/native --target generation_bench" >&2
  exit 1
fi

# The peers, from Debian's packages.
need=()
[ -x /usr/bin/vipsthumbnail ] || need+=(libvips-tools)
[ -x /usr/bin/convert ] || need+=(imagemagick)
[ -x /usr/bin/time ] || need+=(time)
if ((${#need[@]})); then
  if [ "$(id -u)" -ne 0 ]; then
    echo "run as root to install ${need[*]}" >&2
    exit 1
  fi
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi
# Full paths: another "convert" may stand earlier on PATH.
vips=/usr/bin/vipsthumbnail
convert=/usr/bin/convert

sets=("4000x3000" "1920x1080" "4000x3000p")
for s in "${sets[@]}"; do
  if [ ! -f "$work/$s/.done" ]; then
    rm -rf "${work:?}/$s"
    size=${s%p}
    "$bench" make-set "$work/$s" "${size%x*}" "${size#*x}" "$count" $([ "$s" != "$size" ] && echo phone)
    touch "$work/$s/.done"
  fi
done

# measure <result file> <command...>: wall seconds, CPU seconds (user + system) and peak RSS in KB
# of the command and its children, appended to the result file; the files are read once first so
# every tool starts from the page cache.
measure() {
  local result=$1
  shift
  cat "$photos"/*.jpg >/dev/null
  rm -rf "$out" && mkdir -p "$out"
  /usr/bin/time -f "%e %U %S %M" -o "$tmp/time" "$@" >/dev/null 2>"$tmp/err" || {
    cat "$tmp/err" >&2
    exit 1
  }
  tail -n 1 "$tmp/time" >>"$result"
}

run_ours() { "$bench" run "$photos" "$out"; }
run_ours2() { "$bench" run "$photos" "$out" 2; }
run_floor() { "$bench" floor "$photos"; }
run_vips() { "$vips" --size 600 -o "$out/%s.jpg[Q=90]" "$photos"/*.jpg; }
run_convert() {
  for f in "$photos"/*.jpg; do
    "$convert" "$f" -resize 600x600 -quality 90 "$out/$(basename "$f")"
  done
}
export -f run_ours run_ours2 run_floor run_vips run_convert
export bench vips convert

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
out=$tmp/out
export out

# median of a column (1 wall, 2+3 CPU, 4 RSS) over the runs in a result file
median() {
  awk -v c="$2" '{ v = (c == "cpu") ? $2 + $3 : $c; print v }' "$1" | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'
}

printf '\n%-10s %-14s %12s %14s %12s\n' "set" "tool" "ms/photo" "CPU ms/photo" "peak RSS MB"
declare -A wall cpu rss
for s in "${sets[@]}"; do
  photos=$work/$s
  export photos
  : >"$tmp/ours" && : >"$tmp/ours2" && : >"$tmp/floor" && : >"$tmp/vips" && : >"$tmp/convert"
  for ((r = 0; r < runs; r++)); do  # interleaved, so a busy moment hits both alike
    measure "$tmp/ours" bash -c run_ours
    measure "$tmp/floor" bash -c run_floor
    measure "$tmp/vips" bash -c run_vips
    measure "$tmp/ours2" bash -c run_ours2
  done
  measure "$tmp/convert" bash -c run_convert
  for tool in ours ours2 floor vips convert; do
    wall[$s.$tool]=$(awk -v v="$(median "$tmp/$tool" 1)" -v n=$count 'BEGIN { printf "%.1f", v * 1000 / n }')
    cpu[$s.$tool]=$(awk -v v="$(median "$tmp/$tool" cpu)" -v n=$count 'BEGIN { printf "%.1f", v * 1000 / n }')
    rss[$s.$tool]=$(awk -v v="$(median "$tmp/$tool" 4)" 'BEGIN { printf "%.1f", v / 1024 }')
  done
  printf '%-10s %-14s %12s %14s %12s\n' "$s" "lumora" "${wall[$s.ours]}" "${cpu[$s.ours]}" "${rss[$s.ours]}"
  printf '%-10s %-14s %12s %14s %12s\n' "" "lumora, 2 thr" "${wall[$s.ours2]}" "${cpu[$s.ours2]}" "${rss[$s.ours2]}"
  printf '%-10s %-14s %12s %14s %12s\n' "" "libjpeg 1/8" "${wall[$s.floor]}" "${cpu[$s.floor]}" "${rss[$s.floor]}"
  printf '%-10s %-14s %12s %14s %12s\n' "" "vipsthumbnail" "${wall[$s.vips]}" "${cpu[$s.vips]}" "${rss[$s.vips]}"
  printf '%-10s %-14s %12s %14s %12s\n' "" "convert" "${wall[$s.convert]}" "${cpu[$s.convert]}" "${rss[$s.convert]}"
done

echo
printf '%-10s %-26s %-26s %-26s\n' "set" "lumora / vipsthumbnail" "lumora / convert" "lumora 2 thr / vipsthumb."
for s in "${sets[@]}"; do
  printf '%-10s %-26s %-26s %-26s\n' "$s" \
    "$(awk -v a="${wall[$s.ours]}" -v b="${wall[$s.vips]}" -v c="${cpu[$s.ours]}" -v d="${cpu[$s.vips]}" 'BEGIN { printf "%.2fx (CPU %.2fx)", a / b, c / d }')" \
    "$(awk -v a="${wall[$s.ours]}" -v b="${wall[$s.convert]}" -v c="${cpu[$s.ours]}" -v d="${cpu[$s.convert]}" 'BEGIN { printf "%.2fx (CPU %.2fx)", a / b, c / d }')" \
    "$(awk -v a="${wall[$s.ours2]}" -v b="${wall[$s.vips]}" 'BEGIN { printf "%.2fx", a / b }')"
done
echo
echo "medians of $runs interleaved runs (convert: one run) on $(nproc) cores; lumora on one thread and with two"
echo "workers, the peers with their default threading; peak RSS is the whole process. Goals with"
echo "shrink-on-load: one thread / vipsthumbnail <= 0.35x (4000x3000) and <= 0.3x (1920x1080), two"
echo "workers <= 0.2x (4000x3000), peak RSS <= 12 MB (4000x3000, one thread)."
echo
printf '%-12s %-22s %-22s\n' "set" "lumora / libjpeg 1/8" "lumora 2 thr / libjpeg 1/8"
for s in "${sets[@]}"; do
  printf '%-12s %-22s %-22s\n' "$s" \
    "$(awk -v a="${wall[$s.ours]}" -v b="${wall[$s.floor]}" 'BEGIN { printf "%.2fx", a / b }')" \
    "$(awk -v a="${wall[$s.ours2]}" -v b="${wall[$s.floor]}" 'BEGIN { printf "%.2fx", a / b }')"
done
echo "the floor decodes every photo at 1/8 and keeps nothing; the generation decodes at the scale that"
echo "still covers 600 pixels (1/4 for 4000x3000), averages, turns upright, converts colours and writes"
echo "the JPEG. Goals: <= 1.15x on one thread, <= 0.6x with two workers."

# The catalogue of 500 templates.
templates=$work/templates500
if [ ! -f "$templates/.done" ]; then
  rm -rf "$templates"
  "$bench" make-templates "$templates" 500
  touch "$templates/.done"
fi
: >"$tmp/cat_ours" && : >"$tmp/cat_rescan" && : >"$tmp/cat_vips"
for ((r = 0; r < runs; r++)); do
  cat "$templates"/*/*/preview.jpg >/dev/null
  "$bench" catalogue "$templates" >"$tmp/cat_line"
  sed -E 's/.* ms=([0-9.]+).*/\1/' "$tmp/cat_line" >>"$tmp/cat_ours"
  sed -E 's/.*rescan_ms=([0-9.]+).*/\1/' "$tmp/cat_line" >>"$tmp/cat_rescan"
  rm -rf "$out" && mkdir -p "$out"
  /usr/bin/time -f "%e" -o "$tmp/time" "$vips" --size 190x140! -o "$out/%s.jpg" "$templates"/*/*/preview.jpg >/dev/null 2>&1
  awk '{ printf "%.1f\n", $1 * 1000 }' "$tmp/time" >>"$tmp/cat_vips"
done
cat_ours=$(sort -g "$tmp/cat_ours" | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
cat_rescan=$(sort -g "$tmp/cat_rescan" | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
cat_vips=$(sort -g "$tmp/cat_vips" | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
echo
printf '%-22s %12s %14s %22s\n' "catalogue" "ms" "rescan ms" "lumora / vipsthumbnail"
printf '%-22s %12s %14s %22s\n' "500 templates" "$cat_ours" "$cat_rescan" \
  "$(awk -v a="$cat_ours" -v b="$cat_vips" 'BEGIN { printf "%.2fx", a / b }')"
printf '%-22s %12s\n' "vipsthumbnail 190x140" "$cat_vips"
echo "medians of $runs runs; lumora's figure is the whole catalogue (scan, order, categories, previews) in"
echo "its process, the peer's the 500 previews alone with its start. Goal: lumora under 1000 ms."

# Shrink-on-load: how close it stays to the full decode.
detail=$work/detail-4000x3000.jpg
[ -f "$detail" ] || "$bench" make-detail "$detail" 4000 3000
echo
printf '%-22s %12s %12s\n' "quality" "worst PSNR" "scale"
for s in "${sets[@]}"; do
  "$bench" quality "$work/$s"/*.jpg >"$tmp/quality"
  printf '%-22s %9s dB %12s\n' "$s set ($count)" "$(sed -n 's/^worst_psnr_db=//p' "$tmp/quality")" \
    "$(sed -n '1s/.* scale=\([^ ]*\).*/\1/p' "$tmp/quality")"
done
"$bench" quality "$detail" >"$tmp/quality"
printf '%-22s %9s dB %12s\n' "fine detail 4000x3000" "$(sed -n 's/^worst_psnr_db=//p' "$tmp/quality")" \
  "$(sed -n '1s/.* scale=\([^ ]*\).*/\1/p' "$tmp/quality")"
for pic in "$detail" "$work/4000x3000/photo000.jpg"; do
  name=$(basename "$pic" .jpg)
  "$bench" side-by-side "$pic" "$tmp/sbs.bmp" && "$convert" "$tmp/sbs.bmp" "$work/side-by-side-$name.png"
done
echo "PSNR of the generated pixels (before the JPEG encoding) against the exact area average of the full"
echo "decode; goal >= 40 dB on every bench photo. Side by side (exact | ours | difference x16 on grey):"
echo "  $work/side-by-side-*.png"

# One camera photo of 108 MP.
huge=$work/12000x9000
if [ ! -f "$huge/.done" ]; then
  rm -rf "$huge"
  "$bench" make-set "$huge" 12000 9000 1 >/dev/null
  touch "$huge/.done"
fi
line=$("$bench" one "$huge/photo000.jpg" "$runs")
echo
printf '%-22s %12s %12s %12s\n' "108 MP photo" "full ms" "shrink ms" "ratio"
printf '%-22s %12s %12s %12s\n' "one conversion" "$(sed -E 's/.*full_ms=([0-9.]+).*/\1/' <<<"$line")" \
  "$(sed -E 's/.*shrink_ms=([0-9.]+).*/\1/' <<<"$line")" "$(sed -E 's/.*ratio=([0-9.]+).*/\1/' <<<"$line")x"
echo "best of $runs runs, in one process, interleaved; goal: shrink-on-load <= 0.25x of the full decode."

# The photos for a larger frame: the 12 MP set written for the templates' 600 pixels and for a
# frame 1200 pixels wide (a 480-pixel frame scaled by 2.5 on a large or densely scaled monitor).
run_frame600() { "$bench" run "$photos" "$out" 1; }
run_frame1200() { "$bench" run "$photos" "$out" 1 1200; }
export -f run_frame600 run_frame1200
photos=$work/4000x3000
export photos
: >"$tmp/f600" && : >"$tmp/f1200"
for ((r = 0; r < runs; r++)); do
  measure "$tmp/f600" bash -c run_frame600
  measure "$tmp/f1200" bash -c run_frame1200
done
f600=$(awk -v v="$(median "$tmp/f600" 1)" -v n=$count 'BEGIN { printf "%.1f", v * 1000 / n }')
f1200=$(awk -v v="$(median "$tmp/f1200" 1)" -v n=$count 'BEGIN { printf "%.1f", v * 1000 / n }')
echo
printf '%-22s %12s %12s %12s\n' "12 MP photos" "600 ms/ph." "1200 ms/ph." "ratio"
printf '%-22s %12s %12s %12s\n' "frame 1200 px" "$f600" "$f1200" "$(awk -v a="$f1200" -v b="$f600" 'BEGIN { printf "%.2fx", a / b }')"
echo "medians of $runs runs, one thread, interleaved: the cost of photos sharp in a scaled frame."

# The host's template apply.
echo
printf '%-12s %14s %16s %12s\n' "host apply" "lumora ms" "convert ms" "ratio"
for screen in 1920x1080 2560x1440; do
  w=${screen%x*} h=${screen#*x}
  tpl=$work/apply-$screen
  line=$("$bench" apply "$w" "$h" "$tpl" 5)
  ours=$(sed -E 's/.*apply_ms=([0-9.]+).*/\1/' <<<"$line")
  # The peer does the same picture work: the screen's bottom-right part as a BMP, the part under
  # the window as a JPEG, the mask read.
  : >"$tmp/apply_peer"
  for ((r = 0; r < 3; r++)); do
    /usr/bin/time -f "%e" -o "$tmp/time" "$convert" "$tpl/background.jpg" -gravity SouthEast -crop "${w}x${h}+0+0" +repage \
      \( +clone -gravity NorthWest -crop 480x360+$((w - 560))+$((h - 420)) +repage -quality 90 -write "$tmp/under.jpg" +delete \) \
      "BMP3:$tmp/background.bmp" >/dev/null 2>&1
    "$convert" "$tpl/mask.bmp" info:- >/dev/null 2>&1
    awk '{ printf "%.1f\n", $1 * 1000 }' "$tmp/time" >>"$tmp/apply_peer"
  done
  peer=$(sort -g "$tmp/apply_peer" | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
  printf '%-12s %14s %16s %12s\n' "$screen" "$ours" "$peer" "$(awk -v a="$ours" -v b="$peer" 'BEGIN { printf "%.2fx", a / b }')"
done
echo "medians; lumora in its process (picture read, background composed, background.bmp and bg_swf.jpg"
echo "written, mask read, window region made), convert with its start. Goal: lumora <= 150 ms at 1920x1080."
# The same from a template's 1280x960 background enlarged to cover the screen (the template scale).
echo
printf '%-22s %14s %10s\n' "apply, enlarged" "lumora ms" "scale"
for screen in 1920x1080@96 2880x1800@192 3840x2160@192; do
  size=${screen%@*} dpi=${screen#*@}
  line=$("$bench" apply "${size%x*}" "${size#*x}" "$work/apply-${size}" 5 "$dpi")
  printf '%-22s %14s %10s\n' "$screen" "$(sed -E 's/.*apply_ms=([0-9.]+).*/\1/' <<<"$line")" \
    "$(sed -E 's/.*scale=([0-9.]+).*/\1/' <<<"$line")"
done
echo "medians of 5 in one process; the enlarging makes only the screen's part of the scaled picture."
echo "machine load: $(cut -d' ' -f1-3 /proc/loadavg)"
