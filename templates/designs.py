#!/usr/bin/python3
"""The designs of the shipped templates: a themed background, a frame drawn into it around the
photo window, the window's shape and the look of the screensaver page.

Geometry is given for the wide screens (the 1280 files); the 1024 files use the same design at
four fifths of the size. The window is placed from the bottom-right corner of the screen, as the
desktop host places it, and the background is anchored there too, so the drawn frame lies around
the window on every screen size.
"""
import math

import numpy as np

import art
from art import rgb, smoothstep, over, blur


def _many(n, W, H, s):
    """How many of something drawn n times on the wide picture keep its density on another picture
    of scale s."""
    return max(1, int(round(n * W * H / (2560 * 1440) / (s * s))))


class Design:
    def __init__(self, key, seed, w, h, right, bottom, shape, feather, margin, page, photo, fit="fill"):
        self.key, self.seed = key, seed
        self.w, self.h, self.right, self.bottom = w, h, right, bottom
        self.shape = shape            # ("round", radius) | ("oval",) | ("rect",)
        self.feather = feather        # width of the soft edge inside the window, pixels
        self.margin = margin          # how far the frame reaches outside the window, pixels
        self.page = page              # the page's colours and frame style
        self.photo = photo            # sample photo of the preview (1-based)
        self.fit = fit

    # window opening distance field over a grid, window at (x0, y0)-(x1, y1)
    def opening(self, xx, yy, x0, y0, x1, y1, s):
        kind = self.shape[0]
        if kind == "oval":
            return art.sd_ellipse(xx, yy, x0, y0, x1, y1)
        r = self.shape[1] * s if kind == "round" else 0.0
        return art.sd_roundrect(xx, yy, x0, y0, x1, y1, r)

    def background(self, W, H, s, rng):
        raise NotImplementedError

    def frame(self, pic, xx, yy, d, win, s, rng):
        return pic

    def render(self, W, H, s):
        """The background of a W x H picture for scale s, frame drawn; returns (picture, window)."""
        rng = np.random.default_rng(self.seed)
        pic = self.background(W, H, s, rng)
        x1, y1 = W - round(self.right * s), H - round(self.bottom * s)
        x0, y0 = x1 - round(self.w * s), y1 - round(self.h * s)
        m = int(self.margin * s)
        bx0, by0, bx1, by1 = max(0, x0 - m), max(0, y0 - m), min(W, x1 + m), min(H, y1 + m)
        if self.margin < 0:  # the frame spans the whole width
            bx0, bx1 = 0, W
            by0, by1 = max(0, y0 - int(-self.margin * s)), min(H, y1 + int(-self.margin * s))
        yy, xx = np.mgrid[by0:by1, bx0:bx1].astype(np.float32) + 0.5
        d = self.opening(xx, yy, x0, y0, x1, y1, s)
        box = pic[by0:by1, bx0:bx1]
        pic[by0:by1, bx0:bx1] = self.frame(box, xx, yy, d, (x0, y0, x1, y1), s, rng)
        return np.clip(pic, 0, 1), (x0, y0, x1, y1)

    def masks(self):
        """(region, soft): the window's region (True inside) and its 8-bit soft mask, window-sized."""
        yy, xx = np.mgrid[0:self.h, 0:self.w].astype(np.float32) + 0.5
        d = self.opening(xx, yy, 0, 0, self.w, self.h, 1.0)
        soft = smoothstep(0.0, self.feather, -d)
        return d < 0, soft


def _mat_frame(pic, d, s, rng, mat, band, band_colour, inset, shadow=(10, 14, 18, 0.45), bevel=0.25,
               band_texture=None):
    """The common frame: a drop shadow, an outer band of frame material, a mat up to the window,
    a bevel where the mat is cut, and a shadowed inset under the window's soft edge."""
    h, w = d.shape
    mat_w, band_w = mat * s, band * s
    outer = d - (mat_w + band_w)
    dx, dy, r, k = shadow
    shifted = np.roll(np.roll(outer, int(dy * s), axis=0), int(dx * s), axis=1)
    sh = blur(smoothstep(1, -1, shifted), r * s)
    pic = pic * (1 - k * sh)[..., None]
    inside_outer = smoothstep(0.8, -0.8, outer)
    lit = art.shade(d)
    if band > 0:
        if band_texture is None:
            band_col = np.broadcast_to(band_colour, pic.shape).copy()
        else:
            band_col = band_texture
        t = np.clip((d - mat_w) / max(band_w, 1), 0, 1)
        profile = 0.85 + 0.3 * np.sin(t * math.pi)          # rounded moulding
        band_col = band_col * (profile + 0.25 * lit * (1 - t))[..., None]
        pic = over(pic, band_col, inside_outer)
    if mat > 0:
        matm = smoothstep(mat_w + 0.8, mat_w - 0.8, d)
        mat_col = inset["mat"] * (1 + art.grain(w, h, rng, 0.03) + 0.04 * lit * smoothstep(mat_w, mat_w - 4 * s, d))[..., None]
        pic = over(pic, mat_col, matm)
        cut = smoothstep(0, 1.2 * s, d) * smoothstep(4 * s, 2.5 * s, d)
        pic = over(pic, rgb("#ffffff"), cut * bevel * (0.6 + 0.4 * np.clip(lit, 0, 1)))
    # under the window's edge: the photo fades into the mat's shadow
    inner = smoothstep(0.5, -0.5, d)
    edge = np.broadcast_to(inset["edge"], pic.shape)
    return over(pic, edge, inner)


# --- 春日花园: blossoms and soft green light; a white mat with a pale wood moulding, rounded --

class Spring(Design):
    def background(self, W, H, s, rng):
        pic = art.vertical(W, H, [(0, "#c9e7b0"), (0.5, "#8cc27a"), (1, "#4b8a4a")])
        leaf = art.noise(W, H, 220 * s, rng, octaves=3)
        pic *= (0.85 + 0.3 * leaf)[..., None]
        pic += art.discs(W, H, rng, _many(160, W, H, s), 20 * s, 110 * s, ["#fff6d8", "#e8ffc8", "#ffd6e8"],
                         soft=0.4, alpha=(0.08, 0.35), ring=0.3)
        pic = art.vignette(pic, 0.25)
        # falling petals
        polys = []
        for _ in range(_many(90, W, H, s)):
            cx, cy, r, a = rng.random() * W, rng.random() * H, (8 + 14 * rng.random()) * s, rng.random() * 6.3
            pts = []
            for t in np.linspace(0, 2 * math.pi, 20, endpoint=False):
                rr = r * (1 - 0.35 * math.exp(-((t - math.pi) ** 2) * 8))     # the notch of a cherry petal
                px, py = rr * math.cos(t), rr * 0.62 * math.sin(t)
                pts.append((cx + px * math.cos(a) - py * math.sin(a), cy + px * math.sin(a) + py * math.cos(a)))
            polys.append(pts)
        petals = art.polygon_mask(W, H, polys, supersample=2)
        pic = over(pic, rgb("#fbd3e0"), petals * 0.85)
        pic += art.grain(W, H, rng, 0.02)[..., None]
        return pic

    def frame(self, pic, xx, yy, d, win, s, rng):
        wood = rgb("#d9b98c") * (0.9 + 0.15 * np.sin((xx + yy) * 0.05 + art.noise(*d.shape[::-1], 30, rng) * 8))[..., None]
        return _mat_frame(pic, d, s, rng, mat=34, band=16, band_colour=rgb("#d9b98c"), band_texture=wood,
                          inset={"mat": rgb("#fbf8f0"), "edge": rgb("#d8d2c2")})


# --- 蔚蓝海岸: sunlit water seen from above; a brass porthole, oval -----------------------------

class Ocean(Design):
    def background(self, W, H, s, rng):
        pic = art.vertical(W, H, [(0, "#0e6f9a"), (0.6, "#0a5b86"), (1, "#063f63")])
        # two drifting layers of light net: where both are bright the lines meet in knots
        caustic = np.zeros((H, W), np.float32)
        for cell, k in ((150, 9.0), (95, 13.0)):
            n1 = art.noise(W, H, cell * s, rng, octaves=2)
            n2 = art.noise(W, H, cell * 0.6 * s, rng, octaves=2)
            caustic += (1 - np.abs(np.sin(n1 * k + n2 * 4))) ** 6
        caustic = blur(np.clip(caustic * 0.7, 0, 1), 1.2 * s)
        depth = np.linspace(1, 0.35, H, dtype=np.float32)[:, None]
        pic += (rgb("#8fe8ff") * 0.28) * (caustic * depth)[..., None]
        yy, xx = np.mgrid[0:H, 0:W].astype(np.float32)
        rays = smoothstep(0.55, 1.0, np.sin((xx * 0.8 + yy * 0.35) / (90 * s) + art.noise(W, H, 400 * s, rng) * 4))
        pic += rgb("#c8f6ff") * (rays * 0.07 * depth)[..., None]
        pic = art.vignette(pic, 0.3, 0.7, 0.3)
        pic += art.grain(W, H, rng, 0.02)[..., None]
        return pic

    def frame(self, pic, xx, yy, d, win, s, rng):
        ring_w = 46 * s
        h, w = d.shape
        outer = d - ring_w
        shifted = np.roll(np.roll(outer, int(18 * s), axis=0), int(12 * s), axis=1)
        pic = pic * (1 - 0.55 * blur(smoothstep(1, -1, shifted), 22 * s))[..., None]
        lit = art.shade(d)
        cx, cy = (win[0] + win[2]) / 2, (win[1] + win[3]) / 2
        ang = np.arctan2(yy - cy, xx - cx)
        t = np.clip(d / ring_w, 0, 1)
        brass = rgb("#c9a24a") * (0.75 + 0.35 * np.sin(t * math.pi) + 0.3 * lit * np.cos(t * math.pi))[..., None]
        brass += rgb("#fff0b0") * (0.25 * smoothstep(0.6, 1, np.cos(ang + 2.3)))[..., None] * np.sin(t * math.pi)[..., None]
        pic = over(pic, brass, smoothstep(0.8, -0.8, outer) * smoothstep(-0.8, 0.8, d))
        # rivets round the ring
        a, b = (win[2] - win[0]) / 2 + ring_w * 0.5, (win[3] - win[1]) / 2 + ring_w * 0.5
        for i in range(16):
            th = i * 2 * math.pi / 16
            rx, ry = cx + a * math.cos(th), cy + b * math.sin(th)
            r = np.sqrt((xx - rx) ** 2 + (yy - ry) ** 2)
            m = smoothstep(6.5 * s, 5 * s, r)
            hl = np.clip(1 - np.sqrt((xx - rx + 2 * s) ** 2 + (yy - ry + 2 * s) ** 2) / (5 * s), 0, 1)
            pic = over(pic, rgb("#8a6a28") + rgb("#ffeaa0") * hl[..., None] * 0.8, m)
        pic = over(pic, rgb("#3b4a52"), smoothstep(0.5, -0.5, d))
        return pic


# --- 城市夜色: lights of a city at night, out of focus; a strip of film across the screen --------

class Night(Design):
    def background(self, W, H, s, rng):
        pic = art.vertical(W, H, [(0, "#0b0f2a"), (0.6, "#1d1b45"), (1, "#3a1f4a")])
        pic *= (0.85 + 0.3 * art.noise(W, H, 300 * s, rng, octaves=2))[..., None]
        pic += art.discs(W, H, rng, _many(260, W, H, s), 14 * s, 90 * s,
                         ["#ffb347", "#ff6f61", "#ffd56b", "#7fd3ff", "#c39bff"], soft=0.25, alpha=(0.08, 0.4), ring=0.35)
        pic += art.grain(W, H, rng, 0.025)[..., None]
        return pic

    def frame(self, pic, xx, yy, d, win, s, rng):
        h, w = d.shape
        x0, y0, x1, y1 = win
        top, bottom = y0 - 56 * s, y1 + 56 * s
        strip = smoothstep(top - 0.8, top + 0.8, yy) * smoothstep(bottom + 0.8, bottom - 0.8, yy)
        shadowm = blur(np.roll(strip, int(14 * s), axis=0), 16 * s)
        pic = pic * (1 - 0.6 * shadowm)[..., None]
        behind = pic.copy()
        ox, oy = xx[0, 0] - 0.5, yy[0, 0] - 0.5
        film = rgb("#1a1410") * (0.9 + 0.2 * art.noise(w, h, 40, rng))[..., None]
        pic = over(pic, film, strip * 0.96)
        # frame cells along the strip, one of them the window; the others empty, faintly amber
        pitch = (x1 - x0) + 40 * s
        k0 = -int(math.ceil(x0 / pitch)) - 1
        for k in range(k0, int(w / pitch) + 3):
            cx0 = x0 + k * pitch
            if k == 0:
                continue
            cell = art.sd_roundrect(xx, yy, cx0, y0, cx0 + (x1 - x0), y1, 6 * s)
            amber = rgb("#2b2219") * (0.9 + 0.12 * art.noise(w, h, 90 * s, rng, 2))[..., None]
            pic = over(pic, amber, smoothstep(0.8, -0.8, cell) * 0.92)
        # sprocket holes: the background shows through
        hole_w, hole_h, step = 22 * s, 30 * s, 44 * s
        for row in (top + 12 * s, bottom - 12 * s - hole_h):
            for hx in np.arange(-(step - (x0 % step)), w + step, step):
                hole = art.sd_roundrect(xx, yy, hx, row, hx + hole_w, row + hole_h, 5 * s)
                m = smoothstep(0.8, -0.8, hole)
                pic = over(pic, behind * 0.8, m)
        label = art.text_layer(w, h, [(x0 + 40 * s - ox, y1 + 28 * s - oy, "24", int(16 * s), "lm"),
                                      (x0 + 110 * s - ox, y1 + 28 * s - oy, "▶ 24A", int(16 * s), "lm"),
                                      (x0 + pitch + 40 * s - ox, y1 + 28 * s - oy, "25", int(16 * s), "lm"),
                                      (x0 - pitch + 40 * s - ox, y1 + 28 * s - oy, "23", int(16 * s), "lm"),
                                      (x1 - 40 * s - ox, y0 - 28 * s - oy, "LUMORA 400", int(15 * s), "rm")])
        pic = over(pic, rgb("#ff9a3c"), label * 0.85)
        pic = over(pic, rgb("#2a2018"), smoothstep(0.5, -0.5, d))
        return pic


# --- 家庭相册: a print with a wide white lower edge, taped to a wooden table -------------------

class Album(Design):
    def background(self, W, H, s, rng):
        yy = np.arange(H, dtype=np.float32)[:, None] + np.zeros((1, W), np.float32)
        warp = art.streaks(W, H, 700 * s, 60 * s, rng, 3) * 14
        grain = np.sin((yy / (3.5 * s)) + warp) * 0.5 + 0.5
        grain = grain * 0.5 + 0.5 * art.streaks(W, H, 300 * s, 4 * s, rng, 2)
        fine = art.streaks(W, H, 60 * s, 1.5, rng, 1)
        planks = (np.floor(yy / (230 * s)) % 3) * 0.05
        base = rgb("#9a6238")
        pic = base * (0.72 + 0.22 * grain[..., None] + 0.1 * fine[..., None] - planks[..., None])
        seams = smoothstep(2.5 * s, 0, np.abs((yy % (230 * s)) - 1))
        pic = pic * (1 - 0.5 * seams)[..., None]
        pic = art.vignette(pic, 0.35, 0.75, 0.7)
        pic += rgb("#ffd9a0") * 0.08
        return pic

    def frame(self, pic, xx, yy, d, win, s, rng):
        h, w = d.shape
        x0, y0, x1, y1 = win
        card = art.sd_roundrect(xx, yy, x0 - 28 * s, y0 - 28 * s, x1 + 28 * s, y1 + 96 * s, 3 * s)
        sh = blur(smoothstep(1, -1, np.roll(np.roll(card, int(16 * s), 0), int(10 * s), 1)), 20 * s)
        pic = pic * (1 - 0.55 * sh)[..., None]
        paper = rgb("#f7f4ec") * (1 + art.grain(w, h, rng, 0.03) - 0.05 * smoothstep(0, 200 * s, yy - y0)) [..., None]
        pic = over(pic, paper, smoothstep(0.8, -0.8, card))
        ox, oy = xx[0, 0] - 0.5, yy[0, 0] - 0.5
        words = art.text_layer(w, h, [((x0 + x1) / 2 - ox, y1 + 48 * s - oy, "我们的家 · 温暖时光", int(26 * s), "mm")])
        pic = over(pic, rgb("#44577a"), words * 0.85)
        tape = art.polygon_mask(w, h, [[(x - xx[0, 0] + 0.5, y - yy[0, 0] + 0.5) for x, y in
                                        [((x0 + x1) / 2 - 80 * s, y0 - 48 * s), ((x0 + x1) / 2 + 70 * s, y0 - 62 * s),
                                         ((x0 + x1) / 2 + 78 * s, y0 - 14 * s), ((x0 + x1) / 2 - 72 * s, y0 + 0 * s)]]])
        pic = over(pic, rgb("#f2c4a0") * (0.95 + art.grain(w, h, rng, 0.05))[..., None], tape * 0.75)
        edge = smoothstep(0.5, -0.5, d)
        inner = rgb("#d8d2c6")
        return over(pic, inner, edge)


# --- 旅行足迹: a postcard on an old map -------------------------------------------------------

class Travel(Design):
    def background(self, W, H, s, rng):
        n = art.noise(W, H, 320 * s, rng, octaves=4)
        pic = rgb("#e8d8b0") * (0.88 + 0.14 * art.noise(W, H, 60 * s, rng, octaves=2))[..., None]
        lines = np.abs(((n * 24) % 1.0) - 0.5)
        contour = smoothstep(0.06, 0.0, lines)
        pic = over(pic, rgb("#a88a5a"), contour * 0.45)
        sea = smoothstep(0.46, 0.42, n)
        pic = over(pic, rgb("#a9c8c4"), sea * 0.55)
        yy, xx = np.mgrid[0:H, 0:W].astype(np.float32)
        grid = smoothstep(1.2, 0, np.minimum(np.abs(xx % (320 * s) - 1), np.abs(yy % (320 * s) - 1)))
        pic = over(pic, rgb("#8c6a40"), grid * 0.25)
        pic = art.vignette(pic, 0.35)
        pic += art.grain(W, H, rng, 0.03)[..., None]
        return pic

    def frame(self, pic, xx, yy, d, win, s, rng):
        h, w = d.shape
        x0, y0, x1, y1 = win
        cx0, cy0, cx1, cy1 = x0 - 26 * s, y0 - 26 * s, x1 + 330 * s, y1 + 26 * s
        card = art.sd_roundrect(xx, yy, cx0, cy0, cx1, cy1, 4 * s)
        sh = blur(smoothstep(1, -1, np.roll(np.roll(card, int(14 * s), 0), int(10 * s), 1)), 18 * s)
        pic = pic * (1 - 0.5 * sh)[..., None]
        paper = rgb("#fbf6ea") * (1 + art.grain(w, h, rng, 0.03))[..., None]
        pic = over(pic, paper, smoothstep(0.8, -0.8, card))
        # the writing side: postcode boxes, stamp, postmark, lines
        ox, oy = xx[0, 0] - 0.5, yy[0, 0] - 0.5
        m = np.zeros_like(d)
        for i in range(6):
            bx = x1 + 30 * s + i * 30 * s
            box = art.sd_roundrect(xx, yy, bx, y0 + 6 * s, bx + 24 * s, y0 + 30 * s, 1)
            m = np.maximum(m, smoothstep(1.2 * s, 0, np.abs(box)))
        pic = over(pic, rgb("#c8392b"), m * 0.9)
        sx0, sy0 = cx1 - 118 * s, y0 + 4 * s
        stamp = art.sd_roundrect(xx, yy, sx0, sy0, sx0 + 88 * s, sy0 + 106 * s, 0)
        teeth = np.maximum(np.sin((xx - sx0) / (3.2 * s)), np.sin((yy - sy0) / (3.2 * s)))
        pic = over(pic, rgb("#ffffff"), smoothstep(2, -2, stamp - 2 * s * (teeth > 0.3)))
        inner = art.sd_roundrect(xx, yy, sx0 + 8 * s, sy0 + 8 * s, sx0 + 80 * s, sy0 + 98 * s, 0)
        art_ = rgb("#2f7f9e") * (0.7 + 0.5 * art.noise(w, h, 20 * s, rng))[..., None]
        pic = over(pic, art_, smoothstep(0.8, -0.8, inner))
        sun = np.sqrt((xx - sx0 - 56 * s) ** 2 + (yy - sy0 - 36 * s) ** 2)
        pic = over(pic, rgb("#f6c445"), smoothstep(14 * s, 12 * s, sun))
        pmx, pmy = sx0 - 30 * s, sy0 + 70 * s
        pr = np.sqrt((xx - pmx) ** 2 + (yy - pmy) ** 2)
        ring = smoothstep(2 * s, 0.6 * s, np.abs(pr - 44 * s)) + smoothstep(1.5 * s, 0.5 * s, np.abs(pr - 36 * s))
        waves = smoothstep(1.6 * s, 0.4 * s, np.abs(np.sin((xx - pmx) / (12 * s)) * 6 * s + (yy - pmy) % (14 * s) - 7 * s)) * \
            (xx > pmx + 40 * s) * (xx < pmx + 150 * s) * (np.abs(yy - pmy) < 28 * s)
        pic = over(pic, rgb("#2a3a6a"), np.clip(ring + waves, 0, 1) * 0.55)
        post = art.text_layer(w, h, [(pmx - ox, pmy - oy, "旅途", int(18 * s), "mm")])
        pic = over(pic, rgb("#2a3a6a"), post * 0.6)
        for i in range(4):
            ly = y0 + (180 + i * 48) * s
            ln = smoothstep(1.2 * s, 0.2 * s, np.abs(yy - ly)) * (xx > x1 + 40 * s) * (xx < cx1 - 30 * s)
            pic = over(pic, rgb("#9aa0a8"), ln * 0.8)
        divider = smoothstep(1.2 * s, 0.2 * s, np.abs(xx - (x1 + 14 * s))) * (yy > y0 + 40 * s) * (yy < y1 - 10 * s)
        pic = over(pic, rgb("#b8b0a0"), divider * 0.7)
        title = art.text_layer(w, h, [(x1 + 40 * s - ox, y1 - 22 * s - oy, "明信片  POSTCARD", int(17 * s), "lm")])
        pic = over(pic, rgb("#8c7a5a"), title * 0.9)
        return over(pic, rgb("#d9d2c2"), smoothstep(0.5, -0.5, d))


# --- 冬日雪景: a winter sky with falling snow; a frosted, rounded mat ---------------------------

class Snow(Design):
    def background(self, W, H, s, rng):
        pic = art.vertical(W, H, [(0, "#6f8fb8"), (0.55, "#b7cde4"), (1, "#eef3f8")])
        pic *= (0.93 + 0.1 * art.noise(W, H, 400 * s, rng, octaves=3))[..., None]
        yy, xx = np.mgrid[0:H, 0:W].astype(np.float32)
        hills = H * 0.82 - art.noise(W, 1, 500 * s, rng, octaves=3)[0][None, :] * H * 0.12
        pic = over(pic, rgb("#f6f9fc"), smoothstep(-2, 2, yy - hills))
        far = H * 0.74 - art.noise(W, 1, 260 * s, rng, octaves=3)[0][None, :] * H * 0.1
        pic = over(pic, rgb("#c6d6e6"), smoothstep(-2, 2, yy - far) * smoothstep(2, -2, yy - hills) * 0.8)
        flakes = art.discs(W, H, rng, _many(700, W, H, s), 1.5 * s, 9 * s, ["#ffffff"], soft=0.6, alpha=(0.4, 0.95))
        pic = pic + flakes
        big = art.discs(W, H, rng, _many(40, W, H, s), 16 * s, 34 * s, ["#ffffff"], soft=0.9, alpha=(0.15, 0.35))
        return pic + big

    def frame(self, pic, xx, yy, d, win, s, rng):
        h, w = d.shape
        frost = pic * 0.25 + rgb("#ffffff") * 0.75
        frost = frost * (0.97 + art.grain(w, h, rng, 0.04))[..., None]
        return _mat_frame(pic, d, s, rng, mat=30, band=10, band_colour=rgb("#e6eef7"),
                          band_texture=frost * rgb("#dfe9f5"), inset={"mat": rgb("#f8fbff"), "edge": rgb("#c9d6e4")},
                          shadow=(6, 12, 22, 0.3))


# --- 落日余晖: an evening sky over the sea; a slim dark frame with a gold fillet ----------------

class Sunset(Design):
    def background(self, W, H, s, rng):
        pic = art.vertical(W, H, [(0, "#2b2d62"), (0.35, "#8e4c7e"), (0.62, "#f08a5d"), (0.74, "#ffd08a"),
                                  (0.76, "#e07a5f"), (1, "#3b2745")])
        yy, xx = np.mgrid[0:H, 0:W].astype(np.float32)
        horizon = H * 0.75
        c = art.noise(W, H, 180 * s, rng, octaves=4)
        stretch = art.smoothstep(0.5, 0.75, c) * (yy < horizon) * smoothstep(H * 0.1, H * 0.6, yy)
        pic = over(pic, rgb("#ffb48a") * 0.6 + pic * 0.5, stretch * 0.7)
        sx, sy = W - 1000 * s, horizon - 30 * s     # seen on every screen, anchored as the picture is
        r = np.sqrt((xx - sx) ** 2 + ((yy - sy) * 1.2) ** 2)
        pic += rgb("#ffd9a0") * (smoothstep(420 * s, 0, r) ** 2 * 0.35)[..., None]
        pic = over(pic, rgb("#fff3c8"), smoothstep(50 * s, 47 * s, r) * (yy < horizon))
        sea = yy >= horizon
        depth = np.clip((yy - horizon) / (H - horizon), 0, 1)
        glitter = smoothstep(0.72, 0.9, art.streaks(W, H, 40 * s, 2.5 * s, rng, 2)) * \
            smoothstep(160 * s + 260 * s * depth, 0, np.abs(xx - sx)) * sea
        pic = over(pic, rgb("#ffe3a0"), glitter * 0.75)
        pic = np.where(sea[..., None], pic * (0.75 - 0.2 * (yy - horizon)[..., None] / H), pic)
        return pic + art.grain(W, H, rng, 0.02)[..., None]

    def frame(self, pic, xx, yy, d, win, s, rng):
        pic = _mat_frame(pic, d, s, rng, mat=0, band=18, band_colour=rgb("#2a1d24"),
                         inset={"mat": rgb("#2a1d24"), "edge": rgb("#3a2a30")}, shadow=(8, 14, 20, 0.5))
        fillet = smoothstep(1.5 * s, 0.3 * s, np.abs(d - 3 * s))
        return over(pic, rgb("#e8c36a"), fillet * 0.9)


# --- 花间絮语: flowers on rose paper; an oval with a lace edge ---------------------------------

class Floral(Design):
    def background(self, W, H, s, rng):
        pic = art.vertical(W, H, [(0, "#f9e1e6"), (1, "#efc3cf")])
        pic *= (0.95 + 0.08 * art.noise(W, H, 40 * s, rng, octaves=3))[..., None]
        polys_leaf, flowers = [], []
        for _ in range(_many(110, W, H, s)):
            cx, cy = rng.random() * W, rng.random() * H
            r = (30 + 40 * rng.random()) * s
            rot = rng.random() * math.tau
            flowers.append((cx, cy, r, rot))
            for k in range(2):
                a = rot + k * 2.4 + 0.6
                lx, ly = cx + math.cos(a) * r * 1.3, cy + math.sin(a) * r * 1.3
                polys_leaf.append([(lx + math.cos(a) * r * 0.9 * math.cos(t) - math.sin(a) * r * 0.35 * math.sin(t),
                                    ly + math.sin(a) * r * 0.9 * math.cos(t) + math.cos(a) * r * 0.35 * math.sin(t))
                                   for t in np.linspace(0, math.tau, 16, endpoint=False)])
        leaves = art.polygon_mask(W, H, polys_leaf, supersample=2)
        pic = over(pic, rgb("#9cc59a"), leaves * 0.8)
        petals = []
        for cx, cy, r, rot in flowers:
            pts = []
            for t in np.linspace(0, math.tau, 60, endpoint=False):
                rr = r * (0.55 + 0.45 * abs(math.cos(2.5 * (t + rot))))
                pts.append((cx + rr * math.cos(t), cy + rr * math.sin(t)))
            petals.append(pts)
        pm = art.polygon_mask(W, H, petals, supersample=2)
        pic = over(pic, rgb("#ffffff") * 0.3 + rgb("#f38fab") * 0.7, pm * 0.85)
        centres = art.discs(W, H, rng, 0, 1, 2, ["#fff"])
        for cx, cy, r, rot in flowers:
            centres += art.discs(W, H, rng, 1, r * 0.22, r * 0.23, ["#f6c445"], soft=0.2, alpha=(0.9, 0.9),
                                 region=lambda _r, cx=cx, cy=cy: (cx, cy))
        pic = over(pic, rgb("#f6c445"), np.clip(centres[..., 0], 0, 1))
        pic = pic * 0.55 + rgb("#f7d9e0") * 0.45     # printed soft, so the frame stays first
        return pic + art.grain(W, H, rng, 0.02)[..., None]

    def frame(self, pic, xx, yy, d, win, s, rng):
        h, w = d.shape
        cx, cy = (win[0] + win[2]) / 2, (win[1] + win[3]) / 2
        ang = np.arctan2((yy - cy) / (win[3] - win[1]), (xx - cx) / (win[2] - win[0]))
        scallop = 6 * s * np.abs(np.sin(ang * 36))
        lace_out = d - (40 * s + scallop)
        sh = blur(smoothstep(1, -1, np.roll(np.roll(lace_out, int(12 * s), 0), int(8 * s), 1)), 16 * s)
        pic = pic * (1 - 0.35 * sh)[..., None]
        lace = rgb("#fffaf6") * (1 + art.grain(w, h, rng, 0.03))[..., None]
        pic = over(pic, lace, smoothstep(0.8, -0.8, lace_out))
        holes = np.sqrt(((ang * 36 / math.pi) % 1 - 0.5) ** 2 * (9 * s) ** 2 + (d - 30 * s) ** 2)
        pic = over(pic, rgb("#f1c6d2"), smoothstep(3.2 * s, 2.2 * s, holes))
        ribbon = smoothstep(1.4 * s, 0.4 * s, np.abs(d - 16 * s))
        pic = over(pic, rgb("#d9738f"), ribbon * 0.8)
        return over(pic, rgb("#e9d6da"), smoothstep(0.5, -0.5, d))


# --- for the server's sample packages: autumn leaves; a rounded rectangle ----------------------

class Autumn(Design):
    def background(self, W, H, s, rng):
        pic = art.vertical(W, H, [(0, "#f3e3c3"), (1, "#d9b27c")])
        polys = []
        for _ in range(_many(120, W, H, s)):
            cx, cy, r, a = rng.random() * W, rng.random() * H, (20 + 36 * rng.random()) * s, rng.random() * math.tau
            polys.append([(cx + math.cos(a) * r * math.cos(t) - math.sin(a) * r * 0.45 * math.sin(t) * (1 + 0.3 * math.cos(5 * t)),
                           cy + math.sin(a) * r * math.cos(t) + math.cos(a) * r * 0.45 * math.sin(t) * (1 + 0.3 * math.cos(5 * t)))
                          for t in np.linspace(0, math.tau, 24, endpoint=False)])
        for i, colour in enumerate(["#c0392b", "#e67e22", "#d4a017", "#8e5a2b"]):
            m = art.polygon_mask(W, H, polys[i::4], supersample=2)
            pic = over(pic, rgb(colour), m * 0.85)
        return pic + art.grain(W, H, rng, 0.03)[..., None]

    def frame(self, pic, xx, yy, d, win, s, rng):
        return _mat_frame(pic, d, s, rng, mat=28, band=14, band_colour=rgb("#6b3e1f"),
                          inset={"mat": rgb("#fbf3e4"), "edge": rgb("#d8c8ae")})


def _page(background, ink, mat, radius, shadow="0 18px 50px rgba(0,0,0,0.45)", border="#ffffff", width=14, **preview):
    """The page's look; preview_dx, preview_dy and preview_w move and widen the preview's view."""
    return dict({"background": background, "ink": ink, "mat": mat, "radius": radius, "shadow": shadow,
                 "border": border, "width": width}, **preview)


DESIGNS = {
    "spring": Spring("spring", 101, 560, 420, 150, 120, ("round", 30), 10, 120,
                     _page("#6fa862", "#fffdf4", "#fbf8f0", "24px"), 2),
    "ocean": Ocean("ocean", 102, 500, 380, 170, 130, ("oval",), 14, 110,
                   _page("#0a5b86", "#e8fbff", "#c9a24a", "50%", border="#c9a24a", width=18), 4),
    "night": Night("night", 103, 520, 350, 260, 150, ("round", 6), 6, -90,
                   _page("#1d1b45", "#ffd9a0", "#1a1410", "6px", border="#1a1410", width=26), 3),
    "album": Album("album", 104, 440, 440, 200, 190, ("rect",), 5, 140,
                   _page("#8a5a34", "#fff3e0", "#f7f4ec", "3px", border="#f7f4ec", width=22,
                         preview_dy=17, preview_w=880), 5),
    "travel": Travel("travel", 105, 460, 340, 440, 150, ("round", 4), 5, 380,
                     _page("#d9c7a0", "#5a4630", "#fbf6ea", "4px", border="#fbf6ea", width=20,
                           preview_dx=165, preview_w=1000), 1),
    "snow": Snow("snow", 106, 600, 400, 140, 130, ("round", 40), 12, 120,
                 _page("#b7cde4", "#3d5a80", "#f8fbff", "36px", border="#f8fbff", width=18), 1),
    "sunset": Sunset("sunset", 107, 680, 420, 120, 110, ("rect",), 8, 100,
                     _page("#8e4c7e", "#fff1d8", "#2a1d24", "2px", border="#2a1d24", width=12), 4),
    "floral": Floral("floral", 108, 420, 520, 200, 110, ("oval",), 16, 110,
                     _page("#f3cdd7", "#7a3850", "#fffaf6", "50%", border="#fffaf6", width=16), 2),
    "autumn": Autumn("autumn", 109, 520, 390, 160, 130, ("round", 22), 10, 110,
                     _page("#d9b27c", "#5a3418", "#fbf3e4", "18px", border="#fbf3e4", width=16), 1),
}
