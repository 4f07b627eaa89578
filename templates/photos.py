#!/usr/bin/python3
"""Sample photos of our own for the previews: small procedural scenes (a lake under mountains, a
flower, a town at dusk, a beach, a family of balloons), each drawn from a seed.

    photos.py OUT_FOLDER        writes sample1.jpg ... sample5.jpg (600 x 450 and one portrait)
"""
import os
import sys

import numpy as np

import art


def _ridge(w, rng, base, amp, cell):
    xs = np.arange(w, dtype=np.float32)
    n = art.noise(w, 1, cell, rng, octaves=4)[0]
    return base - amp * n - amp * 0.3 * np.sin(xs / (cell * 0.7))


def lake(w=600, h=450, seed=11):
    rng = np.random.default_rng(seed)
    pic = art.vertical(w, h, [(0, "#5d8fd0"), (0.45, "#bcd6ee"), (0.55, "#e9eef0"), (1, "#2f5d72")])
    clouds = art.smoothstep(0.55, 0.8, art.noise(w, h, 60, rng, octaves=4))
    pic = art.over(pic, art.rgb("#ffffff"), clouds * 0.8 * (np.linspace(1, 0, h)[:, None] > 0.5))
    yy = np.arange(h, dtype=np.float32)[:, None]
    horizon = int(h * 0.58)
    for base, amp, col in ((0.50, 0.22, "#7c8da8"), (0.56, 0.16, "#4f6a58"), (0.58, 0.07, "#2e4a36")):
        top = _ridge(w, rng, base * h, amp * h, 90)[None, :]
        m = art.smoothstep(-1, 1, yy - top) * (yy < horizon)
        pic = art.over(pic, art.rgb(col), m)
    # the reflection, broken by ripples
    refl = pic[horizon - 1::-1][: h - horizon]
    rip = (np.sin(np.arange(h - horizon)[:, None] * 0.9 + art.noise(w, h - horizon, 8, rng) * 6) * 2).astype(int)
    cols = np.clip(np.arange(w)[None, :] + rip, 0, w - 1)
    water = refl[np.arange(h - horizon)[:, None], cols] * 0.75 + art.rgb("#1d4d66") * 0.25
    pic[horizon:] = water
    return pic


def flower(w=600, h=450, seed=12):
    rng = np.random.default_rng(seed)
    bg = art.vertical(w, h, [(0, "#5f8f3a"), (1, "#23401c")])
    bg += art.discs(w, h, rng, 40, 10, 60, ["#d8f0a0", "#ffffff", "#a8d870"], alpha=(0.05, 0.25))
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    cx, cy = w * 0.55, h * 0.52
    ang = np.arctan2(yy - cy, xx - cx)
    r = np.sqrt((xx - cx) ** 2 + (yy - cy) ** 2)
    petal = 150 * (0.55 + 0.45 * np.abs(np.cos(ang * 2.5)))
    m = 1 - art.smoothstep(petal - 2, petal + 2, r)
    tone = 0.75 + 0.25 * np.cos(ang * 5) * (r / 150)
    col = art.rgb("#f27ba0") * tone[..., None] + art.rgb("#ffe0ea") * (1 - r / 160).clip(0, 1)[..., None] * 0.5
    pic = art.over(bg, col, m)
    centre = 1 - art.smoothstep(26, 30, r)
    pic = art.over(pic, art.rgb("#f6c232") * (0.8 + 0.4 * art.noise(w, h, 3, rng))[..., None], centre)
    return np.clip(pic, 0, 1)


def town(w=600, h=450, seed=13):
    rng = np.random.default_rng(seed)
    pic = art.vertical(w, h, [(0, "#1b2350"), (0.55, "#c2607a"), (0.7, "#f3a65a"), (1, "#2a2030")])
    x = 0
    while x < w:
        bw = int(rng.integers(30, 70))
        bh = int(rng.integers(90, 260))
        top = h - bh
        pic[top:, x:x + bw] = art.rgb("#1e1a2c") * (0.8 + 0.3 * rng.random())
        for wy in range(top + 10, h - 10, 16):
            for wx in range(x + 6, x + bw - 8, 12):
                if rng.random() < 0.45:
                    pic[wy:wy + 7, wx:wx + 5] = art.rgb("#ffd27a") * (0.7 + 0.3 * rng.random())
        x += bw + int(rng.integers(0, 6))
    return pic


def beach(w=600, h=450, seed=14):
    rng = np.random.default_rng(seed)
    pic = art.vertical(w, h, [(0, "#3f9fe0"), (0.5, "#bfe6fb"), (0.52, "#2a9bc8"), (0.7, "#60c8d8"),
                              (0.72, "#f2e2b8"), (1, "#e0c790")])
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    foam = art.smoothstep(0.6, 0.9, art.noise(w, h, 12, rng, octaves=3)) * (np.abs(yy - h * 0.71) < 8)
    pic = art.over(pic, art.rgb("#ffffff"), foam * 0.8)
    sun = 1 - art.smoothstep(30, 90, np.sqrt((xx - w * 0.8) ** 2 + (yy - h * 0.18) ** 2))
    pic = pic + art.rgb("#fff4c0") * sun[..., None] * 0.6
    pic += art.grain(w, h, rng, 0.04)[..., None]
    return np.clip(pic, 0, 1)


def portrait(w=450, h=600, seed=15):
    rng = np.random.default_rng(seed)
    pic = art.vertical(w, h, [(0, "#8ecae6"), (1, "#fefae0")])
    for i in range(5):
        cx, cy = w * (0.2 + 0.15 * i), h * (0.25 + 0.1 * (i % 3))
        light = art.discs(w, h, rng, 1, 55, 56, ["#e63946", "#f4a261", "#2a9d8f", "#e9c46a", "#9b5de5"][i:i + 1],
                          soft=0.08, alpha=(0.95, 0.95), region=lambda r, cx=cx, cy=cy: (cx, cy))
        a = np.clip(light.max(axis=2) * 1.1, 0, 1)
        pic = art.over(pic, light / np.maximum(a, 1e-3)[..., None], a)
    return np.clip(pic, 0, 1)


SCENES = [lake, flower, town, beach, portrait]


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for i, scene in enumerate(SCENES, 1):
        art.save_jpeg(scene(), os.path.join(out, "sample%d.jpg" % i), quality=90)


if __name__ == "__main__":
    main()
