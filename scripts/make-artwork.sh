#!/usr/bin/env bash
# Draws the artwork that Lumora and Hollowframe compile into their resources, and writes it under
# lumora/win/res and hollowframe/win/res (or under the folder given as the first argument, which
# then receives the same lumora/win/res and hollowframe/win/res tree).
#
# Every picture is drawn here from shapes and text, so a run on the same tools gives byte-identical
# files. ARTWORK_SCALES="150 200" also draws the main window's background and buttons at those
# scales into lumora/win/res/150 and lumora/win/res/200, and the widgets' frame pieces and buttons
# into ui/win/res/<percentage> and tessel/win/res/<percentage> (the 100 % files stay byte for
# byte). Needs ImageMagick 6 at /usr/bin/convert (the one from Debian's imagemagick package), the
# font of fonts-wqy-microhei and python3 (standard library only, for the .ico and .cur containers).
#
# Resource id -> file -> meaning (resource type in brackets, as the .rc declares it)
#
#   lumora/win/res
#   128 ico128_lumora.ico              [ICON]    program icon, 16/32/48 px, 32-bit with alpha
#   149 cur149_hand.cur                [CURSOR]  hand pointer for links and category buttons, 32x32,
#                                                hotspot at the fingertip (11,1)
#   150 bmp150_choose_normal.bmp       [BITMAP]  "选择目录" (1002), 121x45, normal, key RGB(124,161,177)
#   163 bmp163_choose_hover.bmp        [BITMAP]  "选择目录" (1002), 121x45, hover,  key RGB(124,161,177)
#   153 bmp153_desktop_normal.bmp      [BITMAP]  "设为桌面" (1000), 122x45, normal, key RGB(124,161,177)
#   165 bmp165_desktop_hover.bmp       [BITMAP]  "设为桌面" (1000), 122x45, hover,  key RGB(124,161,177)
#   152 bmp152_screensaver_normal.bmp  [BITMAP]  "选择屏保" (1005), 122x45, normal, key RGB(124,161,177)
#   164 bmp164_screensaver_hover.bmp   [BITMAP]  "选择屏保" (1005), 122x45, hover,  key RGB(124,161,177)
#   151 bmp151_download_normal.bmp     [BITMAP]  "下载模板" (1006), 69x24, normal, key RGB(69,133,169)
#   166 bmp166_download_hover.bmp      [BITMAP]  "下载模板" (1006), 69x24, hover,  key RGB(69,133,169)
#   156 bmp156_close_normal.bmp        [BITMAP]  close glyph (2), 11x11, normal, key black
#   155 bmp155_close_hover.bmp         [BITMAP]  close glyph (2), 11x11, hover,  key black
#   154 bmp154_minimise_normal.bmp     [BITMAP]  minimise glyph (3), 11x11, normal, key black
#   157 bmp157_minimise_hover.bmp      [BITMAP]  minimise glyph (3), 11x11, hover,  key black
#   160 bin160_background.jpg          [BIN]     main window background, 1000x600 JPEG
#   161 bin161_splash.jpg              [BIN]     start-up splash, 445x322 JPEG
#   171 gif171_loading.gif             [GIF]     template chooser's loading animation, 47x45
#
#   hollowframe/win/res
#   128 ico128_hollowframe.ico         [ICON]    program icon, the suite's icon design
#
#   nightveil/win/res
#   128 ico128_nightveil.ico           [ICON]    the screensaver's icon, the suite's icon design
#   129 bmp129_preview.bmp             [BITMAP]  the preview in the display settings, 155x112, 24-bit:
#                                                photos fanned out under a night sky
#
# The bitmaps are 24-bit BMP (BITMAPINFOHEADER, bottom-up). Their soft edges are blended against
# the very part of the background they sit on; every pixel outside the drawn shape (the rounded
# corners, the faint end of the shadow) is exactly the key colour, which the button leaves
# unpainted, and no drawn pixel carries the key colour by chance. The accent orange of the badges
# and main buttons is the colour the template list frames a selected preview with.
set -euo pipefail

IM=/usr/bin/convert
FONT=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
for need in "$IM" "$FONT"; do
  [ -e "$need" ] || { echo "make-artwork: missing $need" >&2; exit 1; }
done
command -v python3 >/dev/null || { echo "make-artwork: python3 is needed" >&2; exit 1; }

here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$here}
lres=$out/lumora/win/res
hres=$out/hollowframe/win/res
mkdir -p "$lres" "$hres"

tmp=$(mktemp -d)
# ARTWORK_KEEP=folder keeps the intermediate layers there, to look at them while drawing.
keep() { if [ -n "${ARTWORK_KEEP:-}" ]; then mkdir -p "$ARTWORK_KEEP" && cp -r "$tmp"/. "$ARTWORK_KEEP"/; fi; rm -rf "$tmp"; }
trap keep EXIT

# One thread: ImageMagick's parallel loops must not be able to change a single bit of the output.
export MAGICK_THREAD_LIMIT=1
# With ART_SCALE other than 1 (and no IM_RAW), every length of the command is scaled first.
im() {
  if [ "${ART_SCALE:-1}" = 1 ] || [ -n "${IM_RAW:-}" ]; then "$IM" "$@"; return; fi
  local scaled=()
  mapfile -d '' scaled < <(python3 "$here/scripts/art_scale.py" "$ART_SCALE" "$@")
  "$IM" "${scaled[@]}"
}
# A coordinate of the 100 % layout at the scale being drawn.
px() { python3 -c "print(round($1 * ${ART_SCALE:-1}))"; }

# --- palette ---------------------------------------------------------------------------------
NAVY_TOP='#1D4E6D'       # window background, top
NAVY_BOTTOM='#0F2D42'    # window background, bottom
PANEL='#9DAFB7'          # template panel; the list and progress bar paint this colour themselves
HEAD_TOP='#4C8EB2'       # template panel header, top (RGB(69,133,169) half-way down)
HEAD_BOTTOM='#3E7CA0'
KEY_BLUE='rgb(124,161,177)'
KEY_HEAD='rgb(69,133,169)'
KEY_BLACK='rgb(0,0,0)'

# --- icon --------------------------------------------------------------------------------------
# A blue tile with a photo motif (sun over two peaks) and a small spark of light. The 16 px image is
# drawn from a plainer variant, since the fine parts turn into mud at that size.
icon_master() { # file simple(0|1)
  local f=$1 simple=$2
  local tile='roundrectangle 8,8 247,247 56,56'
  if [ "$simple" = 1 ]; then tile='roundrectangle 0,0 255,255 44,44'; fi
  local peaks_back='polygon 0,212 96,116 150,170 192,130 256,190 256,256 0,256'
  local peaks_front='polygon 0,256 0,222 84,144 152,212 184,184 256,234 256,256'
  local sun='circle 174,86 174,120'
  local spark='path "M 110,36 Q 114,62 138,66 Q 114,70 110,96 Q 106,70 82,66 Q 106,62 110,36 Z"'
  if [ "$simple" = 1 ]; then
    peaks_back='polygon 0,204 88,110 156,178 200,136 256,184 256,256 0,256'
    peaks_front='polygon 0,256 0,220 80,140 160,220 192,192 256,240 256,256'
    sun='circle 180,80 180,122'
    spark=''
  fi
  im -size 256x256 -define gradient:angle=135 gradient:'#45B0E0'-'#154A70' -alpha set \
    \( -size 256x256 xc:none -fill white -draw "$tile" \) -compose DstIn -composite \
    \( -size 256x256 xc:none -fill '#FFD27A' -draw "$sun" -blur 0x14 -channel A -evaluate multiply 0.6 +channel \) \
      -compose Over -composite \
    \( -size 256x256 xc:none -fill '#FFB23F' -draw "$sun" \) -compose Over -composite \
    \( -size 256x256 xc:none -fill 'rgba(255,255,255,0.95)' -draw "${spark:-point -9,-9}" \) -compose Over -composite \
    \( -size 256x256 xc:none -fill 'rgba(214,236,247,0.70)' -draw "$peaks_back" \
       -fill white -draw "$peaks_front" \
       \( -size 256x256 xc:none -fill white -draw "$tile" \) -compose DstIn -composite \) -compose Over -composite \
    \( -size 256x256 xc:none -fill none -stroke 'rgba(255,255,255,0.30)' -strokewidth 5 \
       -draw "$( [ "$simple" = 1 ] && echo 'point -9,-9' || echo 'roundrectangle 11,11 244,244 53,53')" \) \
      -compose Over -composite \
    -strip "$f"
}

# Writes an .ico or .cur from RGBA PNGs, each entry a 32-bit DIB with its AND mask (the form every
# Windows version and windres accept). For a cursor, hx/hy is the hotspot.
pack_icon() { # kind(ico|cur) out hx hy png...
  local kind=$1 dest=$2 hx=$3 hy=$4; shift 4
  local args=()
  for p in "$@"; do
    local raw
    raw=$tmp/$(basename "$p").rgba
    im "$p" -depth 8 RGBA:"$raw"
    args+=("$(im "$p" -format '%w' info:)" "$raw")
  done
  python3 - "$kind" "$dest" "$hx" "$hy" "${args[@]}" <<'PY'
import struct, sys
kind, dest, hx, hy = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
rest = sys.argv[5:]
entries = []
for i in range(0, len(rest), 2):
    size = int(rest[i])
    data = open(rest[i + 1], 'rb').read()
    assert len(data) == size * size * 4
    rows = [data[y * size * 4:(y + 1) * size * 4] for y in range(size)]
    xor = bytearray()
    mask = bytearray()
    stride = ((size + 31) // 32) * 4
    for row in reversed(rows):  # DIBs are stored bottom-up
        bits = bytearray(stride)
        for x in range(size):
            r, g, b, a = row[x * 4:x * 4 + 4]
            xor += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    entries.append((size, header + bytes(xor) + bytes(mask)))
out = bytearray(struct.pack('<HHH', 0, 1 if kind == 'ico' else 2, len(entries)))
offset = 6 + 16 * len(entries)
for size, blob in entries:
    planes, bits = (1, 32) if kind == 'ico' else (hx, hy)
    out += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, planes, bits, len(blob), offset)
    offset += len(blob)
for _, blob in entries:
    out += blob
open(dest, 'wb').write(bytes(out))
PY
}

icon_master "$tmp/icon256.png" 0
icon_master "$tmp/icon256s.png" 1
im "$tmp/icon256.png" -filter Lanczos -resize 48x48 -strip "$tmp/icon48.png"
im "$tmp/icon256.png" -filter Lanczos -resize 32x32 -strip "$tmp/icon32.png"
im "$tmp/icon256s.png" -filter Lanczos -resize 16x16 -strip "$tmp/icon16.png"
pack_icon ico "$lres/ico128_lumora.ico" 0 0 "$tmp/icon16.png" "$tmp/icon32.png" "$tmp/icon48.png"
cp "$lres/ico128_lumora.ico" "$hres/ico128_hollowframe.ico"
mkdir -p "$out/renova/win/res" && cp "$lres/ico128_lumora.ico" "$out/renova/win/res/ico128_renova.ico"

# --- the main window: background, picture buttons, window glyphs --------------------------------
# Drawn once at 100 % into lumora/win/res and, for each percentage in ARTWORK_SCALES (for example
# "150 200"), once more at that scale into lumora/win/res/<percentage>: the same coordinates, every
# length scaled by im (scripts/art_scale.py), for windows on monitors at 150 % and 200 %.
main_window_art() { # destination folder
local dres=$1
mkdir -p "$dres"

# --- main window background (1000x600) -----------------------------------------------------
# Bands from the top: title bar with the logo (its link area is 14,31 184x52) and the close and
# minimise glyphs; step 1, the photo folder, with a well behind the folder label (188,111 480x20)
# and room for "选择目录" at 681,97; step 2, the template panel: a header with the category row
# (y 178) and the download tip, and a body in the list's own colour around the list
# (43,214 922x275) with a groove for the progress bar (43,500 922x8); step 3, the two action
# buttons at 84,512 and 215,512. The two advertisement panes (213,21 704x60 and 374,522 608x60)
# stay hidden without a network, so their places carry only quiet decoration.

# A numbered step badge, 34x34 with its shadow, the circle centred at (17,16).
badge() { # number out
  im -size 34x34 xc:none \
    \( -size 34x34 xc:none -fill 'rgba(0,0,0,0.55)' -draw 'circle 17,18 17,31' -blur 0x2 \) -compose Over -composite \
    \( -size 34x34 gradient:'#FFC15A'-'#F08A10' -alpha set \
       \( -size 34x34 xc:none -fill white -draw 'circle 17,16 17,29' \) -compose DstIn -composite \) -compose Over -composite \
    -fill none -stroke 'rgba(255,255,255,0.55)' -strokewidth 1 -draw 'arc 5,4 29,28 200,340' \
    -stroke none -fill white -font "$FONT" -stroke white -strokewidth 0.5 -pointsize 17 -gravity center -annotate +0-1 "$1" \
    "$2"
}
badge 1 "$tmp/badge1.png"
badge 2 "$tmp/badge2.png"
badge 3 "$tmp/badge3.png"

# The logo: the icon, the name and what the program is.
im "$tmp/icon256.png" -filter Lanczos -resize 44x44 "$tmp/icon44.png"

bg=$tmp/background.png
im -size 1000x600 gradient:"$NAVY_TOP"-"$NAVY_BOTTOM" \
  \( -size 125x75 xc:none -fill 'rgba(96,178,222,0.50)' -draw 'ellipse 100,-6 62,40 0,360' \
     -fill 'rgba(96,178,222,0.22)' -draw 'ellipse 6,80 50,26 0,360' \
     -blur 0x12 -filter Triangle -resize 1000x600! \) -compose Over -composite \
  \( -size 1000x600 xc:none -fill none \
     -stroke 'rgba(255,255,255,0.07)' -strokewidth 46 -draw 'path "M -40,70 C 220,-10 420,120 640,40 S 900,-20 1060,60"' \
     -stroke 'rgba(255,255,255,0.06)' -strokewidth 60 -draw 'path "M 340,640 C 520,520 720,620 860,540 S 1000,520 1080,560"' \
     -blur 0x14 \) -compose Over -composite \
  \( -size 1000x600 xc:none -fill none \
     -stroke 'rgba(255,255,255,0.10)' -strokewidth 1.2 -draw 'path "M -20,30 C 240,-30 430,110 650,34 S 900,-10 1030,44"' \
     -stroke 'rgba(255,255,255,0.07)' -strokewidth 1.2 -draw 'path "M -20,52 C 250,-6 440,130 660,56 S 910,10 1030,70"' \
     -stroke 'rgba(255,255,255,0.08)' -strokewidth 1.2 -draw 'path "M 360,610 C 540,500 740,600 870,526 S 1000,500 1030,520"' \
     \) -compose Over -composite \
  "$bg"

# Title bar: logo, and a small dark tab behind the window glyphs so they read on any screen.
im "$bg" \
  \( -size 1000x600 xc:none -fill 'rgba(0,0,0,0.45)' -draw 'roundrectangle 17,38 59,80 9,9' -blur 0x2 \) \
    -compose Over -composite \
  "$tmp/icon44.png" -geometry +16+35 -compose Over -composite \
  -font "$FONT" -fill white -stroke white -strokewidth 0.6 -pointsize 27 -annotate +70+63 'Lumora' \
  -stroke none -fill 'rgba(214,232,242,0.85)' -pointsize 12 -annotate +71+80 '个性化桌面 · 屏保软件' \
  -fill 'rgba(0,0,0,0.28)' -draw 'roundrectangle 962,-8 1007,17 6,6' \
  "$bg"

# Step 1 band.
im "$bg" \
  -fill 'rgba(255,255,255,0.08)' -stroke 'rgba(255,255,255,0.14)' -strokewidth 1 -draw 'roundrectangle 28.5,90.5 979.5,150.5 9,9' \
  -fill 'rgba(4,22,34,0.50)' -stroke 'rgba(255,255,255,0.20)' -draw 'roundrectangle 180.5,105.5 673.5,136.5 5,5' \
  -stroke 'rgba(0,0,0,0.35)' -fill none -draw 'line 184,106.5 670,106.5' \
  "$tmp/badge1.png" -geometry +33+104 -compose Over -composite \
  -stroke none -fill white -font "$FONT" -pointsize 16 -stroke white -strokewidth 0.4 -annotate +72+126 '选择照片' \
  -stroke none -fill 'rgba(214,232,242,0.80)' -pointsize 11 \
    -annotate +814+106 '支持 JPG/PNG/BMP/GIF/WebP' \
    -annotate +814+119 'HEIC 需 HEVC 视频扩展' -annotate +814+132 'AVIF 需 AV1 视频扩展' \
    -annotate +814+145 '每次最多使用 100 张照片' \
  "$bg"

# Step 2 panel: shadow, header, body, the list's frame and the progress groove.
im "$bg" \
  \( -size 1000x600 xc:none -fill 'rgba(0,0,0,0.55)' -draw 'roundrectangle 28,162 980,500 9,9' -blur 0x6 \) \
    -compose Over -composite \
  \( -size 952x47 gradient:"$HEAD_TOP"-"$HEAD_BOTTOM" -alpha set \
     \( -size 952x47 xc:none -fill white -draw 'roundrectangle 0,0 951,60 9,9' \) -compose DstIn -composite \) \
    -geometry +28+160 -compose Over -composite \
  \( -size 952x291 xc:"$PANEL" -alpha set \
     \( -size 952x291 xc:none -fill white -draw 'roundrectangle 0,-20 951,290 9,9' \) -compose DstIn -composite \) \
    -geometry +28+207 -compose Over -composite \
  -fill none -stroke 'rgba(255,255,255,0.30)' -strokewidth 1 -draw 'line 37,160.5 971,160.5' \
  -stroke 'rgba(20,52,72,0.45)' -draw 'line 28,206.5 979,206.5' \
  -stroke 'rgba(255,255,255,0.22)' -draw 'line 28,207.5 979,207.5' \
  -stroke '#8799A2' -draw 'rectangle 42.5,213.5 965.5,489.5' \
  "$tmp/badge2.png" -geometry +33+171 -compose Over -composite \
  -stroke white -strokewidth 0.4 -fill white -font "$FONT" -pointsize 16 -annotate +72+194 '选择模板' \
  -stroke none -fill 'rgba(0,0,0,0.28)' -draw 'roundrectangle 43,500 964,507 4,4' \
  -fill 'rgba(255,255,255,0.10)' -draw 'line 47,508.5 960,508.5' \
  "$bg"

# Step 3: badge left of the buttons, a line under them, and a divider before the second pane.
im "$bg" \
  "$tmp/badge3.png" -geometry +33+518 -compose Over -composite \
  -font "$FONT" -fill 'rgba(214,232,242,0.80)' -pointsize 12 -annotate +86+578 '一键生成：动感照片桌面，或照片屏保' \
  -fill none -stroke 'rgba(255,255,255,0.12)' -strokewidth 1 -draw 'line 357.5,524 357.5,582' \
  "$bg"

# Window edge: a dark outline and a light line along the top, since the window has no frame.
im "$bg" -fill none -stroke 'rgba(0,0,0,0.60)' -strokewidth 1 -draw 'rectangle 0.5,0.5 999.5,599.5' \
  -stroke 'rgba(255,255,255,0.16)' -draw 'line 1,1.5 998,1.5' "$bg"

# --- picture buttons -----------------------------------------------------------------------
# White line glyphs, drawn 4x larger and scaled down for clean edges; 16x16.
glyph() { # name out
  local d
  case $1 in
    folder) d=(-fill white -draw 'path "M 4,12 L 23,12 L 29,19 L 58,19 Q 61,19 61,22 L 61,53 Q 61,56 58,56 L 6,56 Q 3,56 3,53 L 3,14 Q 3,12 4,12 Z"'
               \( -size 64x64 xc:none -fill white -draw 'rectangle 3,26 61,30' \) -compose DstOut -composite) ;;
    desktop) d=(-fill none -stroke white -strokewidth 6 -draw 'roundrectangle 5,8 59,44 4,4'
                -stroke none -fill white -draw 'rectangle 28,44 36,53' -draw 'roundrectangle 16,52 48,58 3,3') ;;
    moon) d=(-fill white -draw 'circle 28,36 28,62'
             \( -size 64x64 xc:none -fill white -draw 'circle 43,24 43,46' \) -compose DstOut -composite
             -compose Over -fill white -draw 'path "M 50,2 L 53,11 L 62,14 L 53,17 L 50,26 L 47,17 L 38,14 L 47,11 Z"') ;;
  esac
  im -size 64x64 xc:none "${d[@]}" -filter Lanczos -resize 16x16 "$2"
}
glyph folder "$tmp/g_folder.png"
glyph desktop "$tmp/g_desktop.png"
glyph moon "$tmp/g_moon.png"

# Turns a drawn RGBA button into the bitmap: blended onto the background under it, with the key
# colour wherever the drawing left the background bare.
finish_button() { # layer.png x y key out.bmp
  local layer=$1 x=$2 y=$3 key=$4 dest=$5 w h
  w=$(im "$layer" -format '%w' info:); h=$(im "$layer" -format '%h' info:)
  im "$bg" -crop "${w}x${h}+$(px "$x")+$(px "$y")" +repage "$layer" -compose Over -composite -alpha off \
     -fill "$(near "$key")" -opaque "$key" "$tmp/blend.png"
  IM_RAW=1 im -size "${w}x${h}" xc:"$key" "$tmp/blend.png" \
     \( "$layer" -alpha extract -threshold 35% \) -compose Over -composite \
     -alpha off -type TrueColor -strip BMP3:"$dest"
}
# A colour one step away from the key, for drawn pixels that would otherwise match it by chance.
near() { python3 -c 'import re,sys; r,g,b=map(int,re.findall(r"\d+",sys.argv[1])); print("rgb(%d,%d,%d)"%(r,g,b^1))' "$1"; }

# A rounded push button with a glyph and a caption. Styles: orange (main action) and blue.
push_button() { # w h style hover(0|1) caption glyph.png|- pointsize out.png
  local w=$1 h=$2 style=$3 hover=$4 caption=$5 glyph=$6 pt=$7 dest=$8
  local top bottom edge tshadow r=$(( h > 30 ? 7 : (h - 2) / 2 ))
  case $style-$hover in
    orange-0) top='#FFB54A' bottom='#EE8410' edge='#B9630A' tshadow='rgba(120,52,0,0.55)' ;;
    orange-1) top='#FFC76E' bottom='#F7961F' edge='#C66F0D' tshadow='rgba(120,52,0,0.50)' ;;
    blue-0)   top='#4DB0E4' bottom='#2278B0' edge='#155A86' tshadow='rgba(6,40,66,0.60)' ;;
    blue-1)   top='#6AC3F0' bottom='#2E8BC4' edge='#1A6797' tshadow='rgba(6,40,66,0.55)' ;;
  esac
  local bx=$((w - 2)) by=$((h - 4))
  [ "$h" -le 30 ] && by=$((h - 2))
  im -size "${w}x${h}" xc:none \
    \( -size "${w}x${h}" xc:none -fill 'rgba(0,0,0,0.50)' -draw "roundrectangle 1,2 $bx,$((by + 1)) $r,$r" -blur 0x1 \) \
      -compose Over -composite \
    \( -size "$((bx))x$((by))" gradient:"$top"-"$bottom" -alpha set \
       \( -size "$((bx))x$((by))" xc:none -fill white -draw "roundrectangle 0,0 $((bx - 1)),$((by - 1)) $r,$r" \) \
       -compose DstIn -composite \) -geometry +1+0 -compose Over -composite \
    -fill none -stroke "$edge" -strokewidth 1 -draw "roundrectangle 1.5,0.5 $((bx)).5,$((by - 1)).5 $r,$r" \
    -stroke 'rgba(255,255,255,0.45)' -draw "line $((r + 1)),1.5 $((bx - r)),1.5" \
    "$tmp/btnbase.png"
  # Caption: glyph and text side by side, centred, with a one-pixel dark shadow below.
  local parts=()
  [ "$glyph" != - ] && parts=("$glyph" -size 6x1 xc:none)
  im -background none "${parts[@]}" \
     \( +size -font "$FONT" -pointsize "$pt" -fill white -stroke white -strokewidth "$(( pt > 13 ? 5 : 2 ))e-1" label:"$caption" \) \
     -gravity center +append "$tmp/cap.png"
  im "$tmp/btnbase.png" \
     \( "$tmp/cap.png" -fill "$tshadow" -colorize 100 \) -gravity center -geometry +0+$(( (h - by) / -2 + 1 )) -compose Over -composite \
     "$tmp/cap.png" -gravity center -geometry +0+$(( (h - by) / -2 )) -compose Over -composite \
     "$dest"
}

# Window glyphs: a plain light glyph, and on hover a filled square (red for close) behind it.
window_glyph() { # close|minimise hover(0|1) out.png
  local shape fillsq=''
  if [ "$1" = close ]; then shape="line 2.5,2.5 8.5,8.5 line 8.5,2.5 2.5,8.5"; else shape="line 2,7.5 9,7.5"; fi
  local width=1.4
  [ "$1" = close ] || width=1.6
  if [ "$2" = 1 ]; then
    if [ "$1" = close ]; then fillsq='#E5483A'; else fillsq='#6A8EA4'; fi
  fi
  im -size 11x11 xc:none \
    -fill "${fillsq:-none}" -draw "$( [ -n "$fillsq" ] && echo 'roundrectangle 0,0 10,10 2,2' || echo 'point -9,-9')" \
    -fill none -stroke "$( [ "$2" = 1 ] && echo white || echo 'rgba(236,244,248,0.92)')" -strokewidth "$width" -draw "$shape" \
    "$3"
}

# id, name, left, top, width, height, style, caption, glyph, size, key
while read -r nid hid name x y w h style caption glyph pt key; do
  [ "$glyph" = - ] || glyph=$tmp/g_$glyph.png
  for hover in 0 1; do
    push_button "$w" "$h" "$style" "$hover" "$caption" "$glyph" "$pt" "$tmp/btn_${name}_$hover.png"
  done
  finish_button "$tmp/btn_${name}_0.png" "$x" "$y" "$key" "$dres/bmp${nid}_${name}_normal.bmp"
  finish_button "$tmp/btn_${name}_1.png" "$x" "$y" "$key" "$dres/bmp${hid}_${name}_hover.bmp"
done <<ROWS
150 163 choose      681  97 121 45 blue   选择目录 folder  15 $KEY_BLUE
153 165 desktop      84 512 122 45 orange 设为桌面 desktop 15 $KEY_BLUE
152 164 screensaver 215 512 122 45 blue   选择屏保 moon    15 $KEY_BLUE
151 166 download    851 166  69 24 orange 下载模板 -       12 $KEY_HEAD
ROWS

for hover in 0 1; do
  window_glyph close "$hover" "$tmp/close_$hover.png"
  window_glyph minimise "$hover" "$tmp/min_$hover.png"
done
finish_button "$tmp/close_0.png" 986 2 "$KEY_BLACK" "$dres/bmp156_close_normal.bmp"
finish_button "$tmp/close_1.png" 986 2 "$KEY_BLACK" "$dres/bmp155_close_hover.bmp"
finish_button "$tmp/min_0.png" 971 2 "$KEY_BLACK" "$dres/bmp154_minimise_normal.bmp"
finish_button "$tmp/min_1.png" 971 2 "$KEY_BLACK" "$dres/bmp157_minimise_hover.bmp"

# The background, as JPEG with full colour resolution so that the thin lines and small texts stay
# sharp.
im "$bg" -alpha off -strip -quality 94 -sampling-factor 1x1 -interlace none "$dres/bin160_background.jpg"
}
main_window_art "$lres"
for pct in ${ARTWORK_SCALES:-}; do
  ART_SCALE=$(python3 -c "print($pct / 100)") main_window_art "$lres/$pct"
done

# --- hand cursor (32x32) ----------------------------------------------------------------------
# White hand with a one-pixel black outline on the pixel grid, and a faint shadow; drawn in a 32
# unit grid at 8x and reduced, the half-unit shift puts every outline on whole pixels.
hand='M 10,3 Q 10,1 11.5,1 Q 13,1 13,3 L 13,10 Q 13,9 14.5,9 Q 16,9 16,10.5 L 16,11.5 Q 16,10.5 17.5,10.5 Q 19,10.5 19,12 L 19,13 Q 19,12 20.5,12 Q 22,12 22,13.5 L 22,20 Q 22,24 20,26 L 20,29 L 10,29 L 10,26 Q 8.5,24.5 7,22 L 3.2,16.8 Q 2.4,15.2 3.6,14.4 Q 4.9,13.7 6,15 L 8,17.6 L 10,17.6 Z'
im -size 256x256 xc:none \
  \( -size 256x256 xc:none -fill 'rgba(0,0,0,0.30)' -draw "translate 12,12 scale 8,8 path '$hand'" -blur 0x6 \) \
    -compose Over -composite \
  -fill white -stroke black -strokewidth 1 -draw "translate 4,4 scale 8,8 path '$hand'" \
  -draw "translate 4,4 scale 8,8 line 13,10.5 13,14 line 16,12 16,14.5 line 19,13.5 19,15" \
  -filter Box -resize 32x32 -type TrueColorAlpha "$tmp/hand32.png"
pack_icon cur "$lres/cur149_hand.cur" 11 1 "$tmp/hand32.png"

# --- splash (445x322) ------------------------------------------------------------------------
# The name, what it does, and three photos fanned out like prints on a desk.
photo_card() { # sky-gradient ground-colour rotation out
  im -size 104x78 gradient:"$1" \
     -fill 'rgba(255,246,214,0.85)' -draw 'circle 76,24 76,35' \
     -fill "$2" -draw 'polygon 0,78 0,53 27,35 51,58 72,44 104,64 104,78' \
     -fill 'rgba(255,255,255,0.18)' -draw 'polygon 0,78 0,66 35,51 67,71 104,62 104,78' \
     -bordercolor white -border 5 -alpha set \
     \( +clone -background black -shadow 55x4+0+3 \) +swap -background none -layers merge +repage \
     -background none -rotate "$3" "$4"
}
photo_card '#FFD08A-#E86A5A' '#6B3B5C' -13 "$tmp/card1.png"
photo_card '#9EE0F2-#2E86B4' '#1E4E6A' 8 "$tmp/card2.png"
photo_card '#D7F0A0-#6BB04A' '#2F5E33' -3 "$tmp/card3.png"

splash=$tmp/splash.png
im -size 445x322 gradient:'#20587A'-'#0D2A3D' \
  \( -size 89x64 xc:none -fill 'rgba(96,178,222,0.55)' -draw 'ellipse 78,2 40,30 0,360' \
     -blur 0x8 -filter Triangle -resize 445x322! \) -compose Over -composite \
  \( -size 445x322 xc:none -fill none -stroke 'rgba(255,255,255,0.07)' -strokewidth 34 \
     -draw 'path "M -20,260 C 120,200 260,320 470,230"' -blur 0x10 \) -compose Over -composite \
  \( -size 445x322 xc:none -fill none -stroke 'rgba(255,255,255,0.10)' -strokewidth 1.2 \
     -draw 'path "M -20,248 C 120,186 260,306 470,216"' \
     -draw 'path "M -20,270 C 130,214 270,330 470,244"' \) -compose Over -composite \
  "$tmp/card1.png" -geometry +266+42 -compose Over -composite \
  "$tmp/card2.png" -geometry +322+92 -compose Over -composite \
  "$tmp/card3.png" -geometry +270+132 -compose Over -composite \
  \( -size 445x322 xc:none -fill 'rgba(0,0,0,0.45)' -draw 'roundrectangle 38,52 94,108 11,11' -blur 0x3 \) \
    -compose Over -composite \
  \( "$tmp/icon256.png" -filter Lanczos -resize 58x58 \) -geometry +36+48 -compose Over -composite \
  -font "$FONT" -fill white -stroke white -strokewidth 0.8 -pointsize 44 -annotate +34+158 'Lumora' \
  -stroke none -fill white -pointsize 15 -annotate +37+190 '让每一张照片，都在桌面上动起来' \
  -fill 'rgba(214,232,242,0.80)' -pointsize 12 -annotate +37+212 '个性化桌面 · 照片屏保 · 桌面小工具' \
  -fill 'rgba(214,232,242,0.75)' -pointsize 11 -annotate +37+281 '正在启动，请稍候…' \
  -fill 'rgba(0,0,0,0.35)' -draw 'roundrectangle 37,290 407,293 2,2' \
  \( -size 4x150 gradient:'#FFC15A'-'#F08A10' -rotate -90 \) -geometry +37+290 -compose Over -composite \
  -fill none -stroke 'rgba(0,0,0,0.60)' -strokewidth 1 -draw 'rectangle 0.5,0.5 444.5,321.5' \
  -stroke 'rgba(255,255,255,0.16)' -draw 'line 1,1.5 443,1.5' \
  "$splash"
im "$splash" -alpha off -strip -quality 94 -sampling-factor 1x1 -interlace none "$lres/bin161_splash.jpg"

# --- screensaver preview (155x112) ------------------------------------------------------------
# What the saver shows, in small: the generated photo page on a dark screen.
nres=$out/nightveil/win/res
mkdir -p "$nres"
cp "$lres/ico128_lumora.ico" "$nres/ico128_nightveil.ico"
im -size 155x112 gradient:'#1B3A58'-'#060D18' \
  \( -size 155x112 xc:none -fill 'rgba(255,244,214,0.95)' -draw 'circle 128,20 128,29' \
     \( -size 155x112 xc:none -fill black -draw 'circle 132,17 132,25' \) -compose DstOut -composite \) \
    -compose Over -composite \
  -fill 'rgba(255,255,255,0.85)' -draw 'point 18,12 point 46,8 point 77,19 point 101,9 point 29,31 point 145,44' \
  -fill 'rgba(255,255,255,0.45)' -draw 'point 60,30 point 89,36 point 8,40 point 115,30' \
  \( "$tmp/card1.png" -filter Lanczos -resize 46% \) -geometry +14+38 -compose Over -composite \
  \( "$tmp/card2.png" -filter Lanczos -resize 46% \) -geometry +84+42 -compose Over -composite \
  \( "$tmp/card3.png" -filter Lanczos -resize 50% \) -geometry +46+46 -compose Over -composite \
  -alpha off -type TrueColor BMP3:"$nres/bmp129_preview.bmp"


# 171 gif171_loading.gif [GIF]: the template chooser's loading animation, 47x45, eight frames of a
# ring of dots whose bright dot walks round, on white (the loading page's background).
frames=()
for f in 0 1 2 3 4 5 6 7; do
  args=()
  for d in 0 1 2 3 4 5 6 7; do
    a=$(python3 -c "import math; print(math.radians($d*45))")
    x=$(python3 -c "import math; print(round(23.5+15*math.sin($a),1))")
    y=$(python3 -c "import math; print(round(22.5-15*math.cos($a),1))")
    age=$(( (f - d + 8) % 8 ))
    shade=$(( 90 + age * 20 ))
    [ $age -eq 0 ] && col='#F08A10' || col="rgb($shade,$((shade+20)),$((shade+40)))"
    args+=(-fill "$col" -draw "circle $x,$y $(python3 -c "print(round($x+3.5-$age*0.25,1))"),$y")
  done
  im -size 47x45 xc:white "${args[@]}" "$tmp/load$f.png"
  frames+=("$tmp/load$f.png")
done
im -delay 10 -loop 0 "${frames[@]}" -layers Optimize "$lres/gif171_loading.gif"

# The widgets' frame bitmaps and their loading movie.
python3 "$here/scripts/make-widget-art.py" "$out"
mkdir -p "$out/tessel/win/res" && cp "$lres/ico128_lumora.ico" "$out/tessel/win/res/ico128_tessel.ico"
python3 "$here/scripts/make-tessel-art.py" "$out"
