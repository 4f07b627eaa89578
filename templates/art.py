#!/usr/bin/python3
"""Procedural drawing kit for the shipped templates: textures, frame shapes and compositing.

Everything is drawn from numbers and a seeded generator, so the same tools give the same files.
Pictures are float32 arrays (height, width, 3) in 0..1; masks are float32 (height, width) in 0..1.
"""

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"


def rgb(hexcolour):
    h = hexcolour.lstrip("#")
    return np.array([int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4)], dtype=np.float32)


def smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3 - 2 * t)


def fill(w, h, colour):
    return np.broadcast_to(rgb(colour) if isinstance(colour, str) else colour, (h, w, 3)).astype(np.float32).copy()


def vertical(w, h, stops):
    """A vertical gradient through (position 0..1, colour) stops."""
    ys = np.linspace(0, 1, h, dtype=np.float32)
    pos = [p for p, _ in stops]
    cols = np.array([rgb(c) for _, c in stops])
    line = np.stack([np.interp(ys, pos, cols[:, i]) for i in range(3)], axis=1).astype(np.float32)
    return np.broadcast_to(line[:, None, :], (h, w, 3)).copy()


def noise(w, h, cell, rng, octaves=1, persistence=0.5):
    """Smooth value noise in 0..1: random grids of cell-sized steps, resampled bicubically."""
    total = np.zeros((h, w), np.float32)
    amp, norm = 1.0, 0.0
    for _ in range(octaves):
        gw, gh = max(2, int(w / cell) + 3), max(2, int(h / cell) + 3)
        grid = Image.fromarray(rng.random((gh, gw), dtype=np.float32), "F")
        big = grid.resize((int(gw * cell), int(gh * cell)), Image.BICUBIC)
        ox, oy = int(cell), int(cell)
        total += amp * np.asarray(big, np.float32)[oy:oy + h, ox:ox + w]
        norm += amp
        amp *= persistence
        cell = max(1.0, cell / 2)
    return np.clip(total / norm, 0, 1)


def streaks(w, h, cellx, celly, rng, octaves=3):
    """Noise stretched along x (wood grain, film scratches): cellx wide, celly high."""
    small = noise(max(2, int(w * celly / cellx)), h, celly, rng, octaves=octaves)
    img = Image.fromarray(small, "F").resize((w, h), Image.BICUBIC)
    return np.asarray(img, np.float32)


def grain(w, h, rng, amount):
    return (rng.random((h, w), dtype=np.float32) - 0.5) * amount


def blur(mask, radius):
    if radius <= 0:
        return mask
    img = Image.fromarray(np.clip(mask * 255, 0, 255).astype(np.uint8), "L")
    return np.asarray(img.filter(ImageFilter.GaussianBlur(radius)), np.float32) / 255.0


def over(base, colour, alpha):
    """Lays colour (a picture or one colour) over base with coverage alpha."""
    a = alpha[..., None]
    return base * (1 - a) + np.asarray(colour, np.float32) * a


def vignette(pic, strength, cx=0.5, cy=0.5):
    h, w = pic.shape[:2]
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    d = np.sqrt(((xx / w - cx) * 1.6) ** 2 + ((yy / h - cy) * 1.2) ** 2)
    return pic * (1 - strength * smoothstep(0.3, 1.2, d))[..., None]


def discs(w, h, rng, count, rmin, rmax, colours, soft=0.35, alpha=(0.15, 0.5), region=None, ring=0.0):
    """Bokeh lights: soft discs of the given colours, added as light. Returns (light, coverage)."""
    light = np.zeros((h, w, 3), np.float32)
    for _ in range(count):
        r = rmin + (rmax - rmin) * rng.random() ** 2
        if region is None:
            cx, cy = rng.random() * w, rng.random() * h
        else:
            cx, cy = region(rng)
        x0, x1 = int(max(0, cx - r - 2)), int(min(w, cx + r + 3))
        y0, y1 = int(max(0, cy - r - 2)), int(min(h, cy + r + 3))
        if x1 <= x0 or y1 <= y0:
            continue
        yy, xx = np.mgrid[y0:y1, x0:x1].astype(np.float32)
        d = np.sqrt((xx - cx) ** 2 + (yy - cy) ** 2) / r
        a = 1 - smoothstep(1 - soft, 1.0, d)
        if ring:
            a = a * (1 - ring + ring * smoothstep(0.5, 0.95, d))
        a *= alpha[0] + (alpha[1] - alpha[0]) * rng.random()
        c = rgb(colours[int(rng.integers(len(colours)))])
        light[y0:y1, x0:x1] += a[..., None] * c
    return light


def text_layer(w, h, items):
    """Text drawn in a coverage mask: items of (x, y, text, size, anchor)."""
    img = Image.new("L", (w, h), 0)
    d = ImageDraw.Draw(img)
    for x, y, text, size, anchor in items:
        d.text((x, y), text, fill=255, font=ImageFont.truetype(FONT, size), anchor=anchor)
    return np.asarray(img, np.float32) / 255.0


def polygon_mask(w, h, polys, supersample=4):
    img = Image.new("L", (w * supersample, h * supersample), 0)
    d = ImageDraw.Draw(img)
    for poly in polys:
        d.polygon([(x * supersample, y * supersample) for x, y in poly], fill=255)
    return np.asarray(img.resize((w, h), Image.LANCZOS), np.float32) / 255.0


# --- shapes: signed distance in pixels, negative inside -----------------------------------------

def sd_roundrect(xx, yy, x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    qx, qy = np.abs(xx - cx) - hx, np.abs(yy - cy) - hy
    outside = np.sqrt(np.maximum(qx, 0) ** 2 + np.maximum(qy, 0) ** 2)
    inside = np.minimum(np.maximum(qx, qy), 0)
    return outside + inside - r


def sd_ellipse(xx, yy, x0, y0, x1, y1):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    a, b = (x1 - x0) / 2, (y1 - y0) / 2
    px, py = (xx - cx) / a, (yy - cy) / b
    f = np.sqrt(px * px + py * py) + 1e-6
    gx, gy = px / (a * f), py / (b * f)
    return (f - 1) / (np.sqrt(gx * gx + gy * gy) + 1e-9)


def shade(d, light=(-0.6, -0.8)):
    """How much a band along d faces the light (top-left): -1..1 from the gradient of d."""
    gy, gx = np.gradient(d)
    n = np.sqrt(gx * gx + gy * gy) + 1e-6
    return -(gx * light[0] + gy * light[1]) / n


def save_jpeg(pic, path, quality=86):
    Image.fromarray(np.clip(pic * 255 + 0.5, 0, 255).astype(np.uint8), "RGB").save(
        path, "JPEG", quality=quality, optimize=True, progressive=False, subsampling=2)


def to_image(pic):
    return Image.fromarray(np.clip(pic * 255 + 0.5, 0, 255).astype(np.uint8), "RGB")
