#!/usr/bin/python3
"""Writes the pictures, placement files, masks, preview and screensaver pages of one template:

    make.py DESIGN FOLDER SAMPLE_PHOTOS

FOLDER receives bg_1024.jpg and bg_1280.jpg (the backgrounds with the frame drawn in, anchored
bottom-right as the desktop host anchors them: 1024 x 1440 for screens up to 1024 pixels wide,
2560 x 1440 for wider ones), config_1024.xml and config_1280.xml (the photo window),
mask.gif (the window's region: black inside) and mask.png (its soft edge: 255 shows the photo),
backdrop.jpg (the background without the frame, behind the screensaver's photos), 1024.htm and
1280.htm (the screensaver pages) and preview.jpg (190 x 140: the template with a sample photo of
SAMPLE_PHOTOS in its frame). template.info is the caller's.
"""
import os
import sys

import numpy as np
from PIL import Image

import art
from designs import DESIGNS

HERE = os.path.dirname(os.path.abspath(__file__))
CLASSES = ((1280, 2560, 1440, 1.0), (1024, 1024, 1440, 0.8))


def placement(d, s, fit):
    return ('<?xml version="1.0" encoding="gb2312"?>\r\n<config>\r\n'
            '\t<template width="%d" height="%d" scaleX="1" scaleY="1" toRight="%d" toBottom="%d" photoFit="%s" />\r\n'
            '</config>\r\n' % (round(d.w * s), round(d.h * s), round(d.right * s), round(d.bottom * s), fit))


def fill_photo(photo, w, h, fit):
    """The photo covering a w x h window (centre crop), or fitted into it."""
    pw, ph = photo.size
    scale = max(w / pw, h / ph) if fit == "fill" else min(w / pw, h / ph)
    nw, nh = max(1, round(pw * scale)), max(1, round(ph * scale))
    big = photo.resize((nw, nh), Image.LANCZOS)
    canvas = Image.new("RGB", (w, h))
    canvas.paste(big, ((w - nw) // 2, (h - nh) // 2))
    return np.asarray(canvas, np.float32) / 255.0, (w - nw) // 2, (h - nh) // 2, nw, nh


def preview(d, pic, win, photo_path):
    x0, y0, x1, y1 = win
    w, h = x1 - x0, y1 - y0
    region, soft = d.masks()
    photo, px, py, pw, ph = fill_photo(Image.open(photo_path).convert("RGB"), w, h, d.fit)
    cover = np.zeros((h, w), np.float32)
    cover[max(0, py):py + ph, max(0, px):px + pw] = 1
    a = (soft * cover)[..., None]
    scene = pic.copy()
    scene[y0:y1, x0:x1] = scene[y0:y1, x0:x1] * (1 - a) + photo * a
    # the frame and some of its surroundings, in the preview's proportions
    cx = (x0 + x1) / 2 + d.page.get("preview_dx", 0)
    cy = (y0 + y1) / 2 + d.page.get("preview_dy", 0)
    span_w = max(w * 1.45, (h * 1.35) * 190 / 140, d.page.get("preview_w", 0))
    span_h = span_w * 140 / 190
    left, top = int(cx - span_w / 2), int(cy - span_h / 2)
    left = max(0, min(left, scene.shape[1] - int(span_w)))
    top = max(0, min(top, scene.shape[0] - int(span_h)))
    crop = art.to_image(scene[top:top + int(span_h), left:left + int(span_w)])
    return crop.resize((190, 140), Image.LANCZOS)


def page(d, width):
    with open(os.path.join(HERE, "page", "slideshow.htm"), encoding="utf-8") as f:
        text = f.read()
    with open(os.path.join(HERE, "page", "slideshow.js"), encoding="utf-8") as f:
        script = f.read()
    p = d.page
    small = width == 1024
    text = text.replace("@SCRIPT@", script)
    values = {
        "BACKGROUND": p["background"], "INK": p["ink"], "MAT": p["mat"], "RADIUS": p["radius"],
        "SHADOW": p["shadow"], "BORDER": p["border"], "BORDER_WIDTH": "%dpx" % round(p["width"] * (0.8 if small else 1)),
        "MAX_SCALE": "1.4" if small else "1.8", "CLOCK_SIZE": "40px" if small else "56px",
    }
    for k, v in values.items():
        text = text.replace("@" + k + "@", v)
    return text.replace("\n", "\r\n")


def main():
    key, out, photos = sys.argv[1], sys.argv[2], sys.argv[3]
    d = DESIGNS[key]
    os.makedirs(out, exist_ok=True)
    shown = None
    for size_class, W, H, s in CLASSES:
        pic, win = d.render(W, H, s)
        art.save_jpeg(pic, os.path.join(out, "bg_%d.jpg" % size_class), quality=85)
        with open(os.path.join(out, "config_%d.xml" % size_class), "w", newline="") as f:
            f.write(placement(d, s, d.fit))
        with open(os.path.join(out, "%d.htm" % size_class), "w", encoding="utf-8", newline="") as f:
            f.write(page(d, size_class))
        if size_class == 1280:
            shown = (pic, win)
    region, soft = d.masks()
    # mask.gif: pure black inside the window, white outside; two colours
    gif = Image.fromarray(np.where(region, 0, 255).astype(np.uint8), "L").convert("P")
    gif.save(os.path.join(out, "mask.gif"))
    Image.fromarray(np.clip(soft * 255 + 0.5, 0, 255).astype(np.uint8), "L").save(os.path.join(out, "mask.png"), optimize=True)
    rng = np.random.default_rng(d.seed)
    back = d.background(1600, 900, 0.625, rng)
    back = np.asarray(art.to_image(back).resize((800, 450), Image.LANCZOS).resize((1600, 900), Image.BICUBIC),
                      np.float32) / 255.0
    art.save_jpeg(back, os.path.join(out, "backdrop.jpg"), quality=80)
    prev = preview(d, shown[0], shown[1], os.path.join(photos, "sample%d.jpg" % d.photo))
    prev.save(os.path.join(out, "preview.jpg"), "JPEG", quality=92)


if __name__ == "__main__":
    main()
