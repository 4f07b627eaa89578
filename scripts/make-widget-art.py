#!/usr/bin/env python3
"""Draws the widgets' frame bitmaps (ui/win/res) and the 40 x 40 loading movie (dist-data/Menu).

Called by make-artwork.sh; standard library only, byte-identical output on every run.
Resource id -> file: 130/131 close button normal/hover (11x11, key black), 139 top tile (20x4),
140 bottom tile (20x4), 141 bottom-left (4x4), 142 left tile (4x20), 143 top-left (4x4),
144 bottom-right (4x4), 145 right tile (4x20), 146 top-right (4x4), 147 title logo (56x19),
148 title fill column (1x19). Everything is 24-bit BMP, bottom-up. With ARTWORK_SCALES (for example "150 200") the same
pieces are also drawn at those percentages into ui/win/res/<percent>/, every length scaled (a
border 4 pixels wide at 100 % is 6 at 150 %), for the widgets on monitors of that scale.
"""
import math
import os
import struct
import sys

import art_files

root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
res = os.path.join(root, "ui", "win", "res")
menu = os.path.join(root, "dist-data", "Menu")
os.makedirs(res, exist_ok=True)
os.makedirs(menu, exist_ok=True)

EDGE = (38, 38, 38)
MID = (78, 78, 78)
INNER = (63, 63, 63)
TITLE_TOP = (92, 92, 92)
TITLE_BOTTOM = (52, 52, 52)
ACCENT = (232, 128, 40)


def bmp(name, w, h, pixel):
    art_files.write_bmp(os.path.join(res, name), w, h, pixel)


def band(i):  # 0 outermost .. 3 innermost
    return (EDGE, MID, MID, INNER)[i]


def title(y):
    t = y / 18
    return tuple(round(a + (b - a) * t) for a, b in zip(TITLE_TOP, TITLE_BOTTOM))


bmp("bmp139_top.bmp", 20, 4, lambda x, y: band(y))
bmp("bmp140_bottom.bmp", 20, 4, lambda x, y: band(3 - y))
bmp("bmp142_left.bmp", 4, 20, lambda x, y: band(x))
bmp("bmp145_right.bmp", 4, 20, lambda x, y: band(3 - x))
bmp("bmp143_top_left.bmp", 4, 4, lambda x, y: band(min(x, y)))
bmp("bmp146_top_right.bmp", 4, 4, lambda x, y: band(min(3 - x, y)))
bmp("bmp141_bottom_left.bmp", 4, 4, lambda x, y: band(min(x, 3 - y)))
bmp("bmp144_bottom_right.bmp", 4, 4, lambda x, y: band(min(3 - x, 3 - y)))
bmp("bmp148_title_fill.bmp", 1, 19, lambda x, y: title(y))


def logo(x, y):
    # A sun-like disc with a ring, then three bars growing in height: the suite's light motif.
    d = math.hypot(x - 9, y - 9)
    if d <= 4.5:
        return ACCENT
    if 6 <= d <= 7:
        return (200, 200, 200)
    for i, hgt in enumerate((5, 8, 11)):
        x0 = 22 + i * 8
        if x0 <= x < x0 + 5 and 15 - hgt <= y < 15:
            return (180, 180, 180)
    return title(y)


bmp("bmp147_logo.bmp", 56, 19, logo)


def close(colour):
    def px(x, y):
        on = abs(x - y) <= 0 or abs(x - (10 - y)) <= 0
        near = abs(x - y) == 1 or abs(x - (10 - y)) == 1
        if 1 <= x <= 9 and 1 <= y <= 9 and on:
            return colour
        if 1 <= x <= 9 and 1 <= y <= 9 and near:
            return tuple(c // 2 for c in colour)
        return (0, 0, 0)  # key colour
    return px


bmp("bmp130_close_normal.bmp", 11, 11, close((170, 170, 170)))
bmp("bmp131_close_hover.bmp", 11, 11, close((255, 255, 255)))


# --- the same pieces at other scales --------------------------------------------------------
# Drawn from the continuous shapes, not enlarged: u, v are coordinates of the 100 % picture
# (pixel x covers [x, x + 1)).
def title_at(v):
    return title(min(max(v - 0.5, 0), 18))


def logo_at(u, v):
    d = math.hypot(u - 9.5, v - 9.5)
    if d <= 4.5:
        return ACCENT
    if 6 <= d <= 7:
        return (200, 200, 200)
    for i, hgt in enumerate((5, 8, 11)):
        x0 = 22 + i * 8
        if x0 <= u < x0 + 5 and 15 - hgt <= v < 15:
            return (180, 180, 180)
    return title_at(v)


def close_at(colour):
    def px(u, v):
        x, y = u - 0.5, v - 0.5  # centre coordinates, as the 100 % cross is drawn
        if not (0.5 <= x <= 9.5 and 0.5 <= y <= 9.5):
            return (0, 0, 0)
        d = min(abs(x - y), abs(x - (10 - y)))
        if d <= 0.5:
            return colour
        if d <= 1.5:
            return tuple(c // 2 for c in colour)
        return (0, 0, 0)
    return px


def blocks(pixel):  # a picture of solid pixels, drawn as blocks
    return lambda u, v: pixel(int(u), int(v))


PIECES = (
    ("bmp139_top.bmp", 20, 4, blocks(lambda x, y: band(y)), None),
    ("bmp140_bottom.bmp", 20, 4, blocks(lambda x, y: band(3 - y)), None),
    ("bmp142_left.bmp", 4, 20, blocks(lambda x, y: band(x)), None),
    ("bmp145_right.bmp", 4, 20, blocks(lambda x, y: band(3 - x)), None),
    ("bmp143_top_left.bmp", 4, 4, blocks(lambda x, y: band(min(x, y))), None),
    ("bmp146_top_right.bmp", 4, 4, blocks(lambda x, y: band(min(3 - x, y))), None),
    ("bmp141_bottom_left.bmp", 4, 4, blocks(lambda x, y: band(min(x, 3 - y))), None),
    ("bmp144_bottom_right.bmp", 4, 4, blocks(lambda x, y: band(min(3 - x, 3 - y))), None),
    ("bmp148_title_fill.bmp", 1, 19, lambda u, v: title_at(v), None),
    ("bmp147_logo.bmp", 56, 19, logo_at, None),
    ("bmp130_close_normal.bmp", 11, 11, close_at((170, 170, 170)), (0, 0, 0)),
    ("bmp131_close_hover.bmp", 11, 11, close_at((255, 255, 255)), (0, 0, 0)),
)
for pct in art_files.scales():
    k = pct / 100
    folder = os.path.join(res, str(pct))
    os.makedirs(folder, exist_ok=True)
    for name, w, h, shape, key in PIECES:
        art_files.write_bmp(os.path.join(folder, name), round(w * k), round(h * k),
                            art_files.supersampled(shape, k, key))


# The loading movie: 40 x 40 pixels (800 twips), 12 frames a second, the page's grey background.
def swf():
    bits = "{:05b}".format(11) + "".join("{:011b}".format(v) for v in (0, 800, 0, 800))
    bits += "0" * (-len(bits) % 8)
    rect = bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
    def tag(code, body=b""):
        return struct.pack("<H", (code << 6) | len(body)) + body
    body = rect + struct.pack("<HH", 12 << 8, 1)
    body += tag(9, bytes(INNER)) + tag(1) + tag(0)
    return b"FWS" + bytes((6,)) + struct.pack("<I", 8 + len(body)) + body


with open(os.path.join(menu, "loading.swf"), "wb") as f:
    f.write(swf())
