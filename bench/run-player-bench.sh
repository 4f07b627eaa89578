#!/usr/bin/env bash
# The whole desktop host playing the photo desktop with our photo player, under Wine, as processor
# time of its process (everything it does: decoding, composing, fading, drawing through the
# system, its other timers): a minute playing, half a minute paused behind a maximised window,
# half a minute with the photo desktop switched off. The peer is the goal: 1 % of one core.
# The Wallpaper folder is made here: an 800 × 600 window with a rounded mask and eight 600-pixel
# photos, landscape and portrait, filling it through the smoothed mask, no movie of its own.
# Prints one line per phase:
#   phase=<playing|paused|hidden> seconds=<n> cpu_ms=<n> cpu_pct=<of one core> goal_pct=1
# Usage: bench/run-player-bench.sh   (after cmake --build build/win64)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
exe="$root/build/win64/bin/Duskwall.exe"
[ -f "$exe" ] || { echo "missing $exe: cmake --preset win64 && cmake --build build/win64" >&2; exit 1; }
work="$root/build/player-bench"
rm -rf "$work"
mkdir -p "$work/Wallpaper"
cp "$exe" "$work/"
wp="$work/Wallpaper"
printf '[Template]\r\nID=1\r\n' > "$wp/template.info"
for w in 1024 1280; do
  printf '<config><template width="800" height="600" scaleX="1" scaleY="1" toRight="40" toBottom="80" /></config>' \
    > "$wp/config_$w.xml"
  convert -size ${w}x$((w * 4 / 5)) gradient:'#4fc3f7-#01579b' -quality 90 "$wp/bg_$w.jpg"
done
convert -size 800x600 xc:white -fill black -draw 'roundrectangle 0,0 799,599 60,60' "$wp/mask.gif"
list='<?xml version="1.0" encoding="UTF-8"?><photo>'
for i in 0 1 2 3 4 5 6 7; do
  size=600x450
  [ $((i % 2)) = 1 ] && size=450x600
  convert -seed $i -size $size plasma:fractal -blur 0x2 -quality 90 "$wp/$i.jpg"
  list+="<pic file_url=\"$i.jpg\" />"
done
printf '%s</photo>' "$list" > "$wp/list.xml"

source scripts/wine-env.sh
wine_start --private-x
ticks=$(getconf CLK_TCK)
cpu() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# Processor time of process $1 over $3 seconds, printed as phase $2.
measure() {
  local start end
  start=$(cpu "$1")
  sleep "$3"
  end=$(cpu "$1")
  awk -v p="$2" -v s="$3" -v d=$((end - start)) -v t="$ticks" \
    'BEGIN { ms = d * 1000 / t; printf "phase=%s seconds=%d cpu_ms=%.0f cpu_pct=%.3f goal_pct=1\n", p, s, ms, ms / (s * 10) }'
}
# The Linux process that runs the host: the one whose command line names our copy (the loader
# started in the background hands over to it).
host_process() {
  local f
  for f in /proc/[0-9]*/cmdline; do
    if tr '\0' ' ' <"$f" 2>/dev/null | grep -q 'player-bench.Duskwall\.exe'; then
      basename "$(dirname "$f")"
      return 0
    fi
  done
  return 1
}
start_host() {
  printf '[Glowpane]\r\nPhoto=%s\r\nPlayer=native\r\n' "$1" > "$work/Glowpane.ini"
  wine_exec "$work/Duskwall.exe" &
  sleep 10  # started, the template applied and the first photo shown
  host=$(host_process) || { echo "the host did not start" >&2; exit 1; }
}

start_host 1
measure "$host" playing 60
# Maximised in front: the visibility check (every 3 s) pauses the player.
wine_exec cmd /c start /max notepad
sleep 5
measure "$host" paused 30
wine_stop
wine_start --private-x
start_host 0
measure "$host" hidden 30
wine_stop
