#!/usr/bin/env python3
"""Draws the web clip widget's pictures into tessel/win/res.

Called by make-artwork.sh; standard library only, byte-identical output on every run.
  bmp153_clip_snap.bmp, bmp154_clip_normal.bmp, bmp156_clip_hover.bmp   [BITMAP 153/154/156]
      the frame's clip button while selecting, normally, under the pointer: 17x17, 24-bit,
      key white (every drawn pixel differs from pure white); with ARTWORK_SCALES (for example
      "150 200") also drawn at those percentages into <percent>/, every length scaled
  png/handle-{tl,left,bl,bottom,br,right,tr}[-hover].png                  [PNGS]
      the overlay's eight-way handles (corners 12x12, sides 9x18 and 18x9)
  png/clip-titlebar.png                                                   [PNGS] 147x26
  png/clip-clip-button[-hover].png, png/clip-close-button[-hover].png     [PNGS] 22x22
"""
import os
import sys

import art_files

root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
res = os.path.join(root, "tessel", "win", "res")
png_dir = os.path.join(res, "png")
os.makedirs(png_dir, exist_ok=True)

ACCENT = (232, 128, 40)
ACCENT_LIGHT = (255, 170, 90)
RED = (193, 26, 24)
DARK = (38, 38, 38)
GREY = (150, 150, 150)


def write_png(name, w, h, pixel):
    art_files.write_png(os.path.join(png_dir, name), w, h, pixel)


def write_bmp(name, w, h, pixel):
    art_files.write_bmp(os.path.join(res, name), w, h, pixel)


# --- handles: a white knob with a dark rim; the hover twin is filled with the accent -----------
def handle(w, h, hover):
    fill = ACCENT_LIGHT if hover else (250, 250, 250)
    def px(x, y):
        rim = x == 0 or y == 0 or x == w - 1 or y == h - 1
        corner = (x in (0, w - 1)) and (y in (0, h - 1))
        if corner:
            return (0, 0, 0, 0)
        if rim:
            return DARK + (255,)
        inner_rim = x == 1 or y == 1 or x == w - 2 or y == h - 2
        return (ACCENT if inner_rim else fill) + (255,)
    return px


for name, w, h in (("handle-tl", 12, 12), ("handle-bl", 12, 12), ("handle-br", 12, 12), ("handle-tr", 12, 12),
                   ("handle-left", 9, 18), ("handle-right", 9, 18), ("handle-bottom", 18, 9)):
    write_png(name + ".png", w, h, handle(w, h, False))
    write_png(name + "-hover.png", w, h, handle(w, h, True))


# --- the title bar: a dark band with rounded upper corners and a grip on its left -------------
def titlebar(x, y):
    w, h = 147, 26
    if (x, y) in ((0, 0), (1, 0), (0, 1), (w - 1, 0), (w - 2, 0), (w - 1, 1)):
        return (0, 0, 0, 0)
    if x == 0 or y == 0 or x == w - 1 or y == h - 1:
        return DARK + (255,)
    t = y / (h - 1)
    c = tuple(int(92 + (52 - 92) * t) for _ in range(3))
    if 6 <= x <= 16 and y in (8, 12, 16) and x % 2 == 0:  # grip dots
        c = (200, 200, 200)
    if y == 1:
        c = (120, 120, 120)
    return c + (255,)


write_png("clip-titlebar.png", 147, 26, titlebar)


# --- title bar buttons: a rounded square with a check (clip) or a cross (close) ---------------
def button(glyph, hover):
    base = (70, 70, 70) if not hover else ((60, 120, 60) if glyph == "check" else RED)
    def px(x, y):
        n = 22
        if (x in (0, n - 1)) and (y in (0, n - 1)):
            return (0, 0, 0, 0)
        if x in (0, n - 1) or y in (0, n - 1):
            return DARK + (255,)
        on = False
        if glyph == "check":
            on = (5 <= x <= 9 and abs((y - 11) - (x - 5)) <= 1) or (9 <= x <= 16 and abs((y - 15) + (x - 9)) <= 1)
        else:
            on = 6 <= x <= 15 and 6 <= y <= 15 and (abs(x - y) <= 1 or abs(x - (21 - y)) <= 1)
        if on:
            return ((255, 255, 255) if hover else (220, 220, 220)) + (255,)
        return base + (255,)
    return px


for glyph, name in (("check", "clip-clip-button"), ("cross", "clip-close-button")):
    write_png(name + ".png", 22, 22, button(glyph, False))
    write_png(name + "-hover.png", 22, 22, button(glyph, True))


# --- the frame's clip button: a crop mark (two interlocking corners) --------------------------
def crop(colour):
    def px(x, y):
        a = (x in (4, 5) and 1 <= y <= 12) or (y in (11, 12) and 4 <= x <= 15)
        b = (x in (11, 12) and 4 <= y <= 15) or (y in (4, 5) and 1 <= x <= 12)
        return colour if a or b else (255, 255, 255)
    return px


write_bmp("bmp154_clip_normal.bmp", 17, 17, crop((170, 170, 170)))
write_bmp("bmp156_clip_hover.bmp", 17, 17, crop((250, 250, 250)))
write_bmp("bmp153_clip_snap.bmp", 17, 17, crop(ACCENT))


# The frame's clip button at other scales: the same bars, their lengths scaled.
for pct in art_files.scales():
    k = pct / 100
    folder = os.path.join(res, str(pct))
    os.makedirs(folder, exist_ok=True)
    side = round(17 * k)
    for name, colour in (("bmp154_clip_normal.bmp", (170, 170, 170)), ("bmp156_clip_hover.bmp", (250, 250, 250)),
                         ("bmp153_clip_snap.bmp", ACCENT)):
        shape = crop(colour)
        art_files.write_bmp(os.path.join(folder, name), side, side,
                            art_files.supersampled(lambda u, v: shape(int(u), int(v)), k, (255, 255, 255)))
