"""Picture files for the artwork scripts: 24-bit BMP (bottom-up, rows padded to four bytes) and
8-bit RGBA PNG, from a function giving each pixel. Standard library only; the same input always
writes the same bytes."""
import struct
import zlib


def write_bmp(path, w, h, pixel):
    """pixel(x, y) -> (r, g, b)"""
    pad = (4 - (w * 3) % 4) % 4
    data = bytearray()
    for y in range(h - 1, -1, -1):
        for x in range(w):
            r, g, b = pixel(x, y)
            data += bytes((b, g, r))
        data += b"\0" * pad
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def write_png(path, w, h, pixel):
    """pixel(x, y) -> (r, g, b, a)"""
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        for x in range(w):
            raw += bytes(pixel(x, y))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def scales():
    """The percentages besides 100 asked for in ARTWORK_SCALES (for example "150 200")."""
    import os
    return [int(p) for p in os.environ.get("ARTWORK_SCALES", "").split() if int(p) != 100]


def supersampled(pixel, k, key=None, n=4):
    """A picture drawn at k times its size from pixel(u, v), a function of the continuous
    coordinates of the 100 % picture (pixel x covers u in [x, x + 1)): n x n samples a pixel,
    averaged. With a key colour, a pixel is the key when most of its samples are, and otherwise
    the average of its drawn samples only, so no edge blends into the key."""
    def px(x, y):
        drawn = []
        keys = 0
        for j in range(n):
            for i in range(n):
                c = pixel((x + (i + 0.5) / n) / k, (y + (j + 0.5) / n) / k)
                if key is not None and tuple(c) == tuple(key):
                    keys += 1
                else:
                    drawn.append(c)
        if key is not None and keys * 2 > n * n:
            return tuple(key)
        return tuple(round(sum(c[i] for c in drawn) / len(drawn)) for i in range(len(drawn[0])))
    return px
