#!/usr/bin/env python3
"""Scales the geometry of one ImageMagick command line by a factor, so the art scripts draw the same
picture at 150 % or 200 % from the coordinates they use at 100 %. Reads the factor and the
arguments from the command line and writes the scaled arguments, each ended by a NUL byte.

Scaled: -size, -resize (WxH), -geometry and -annotate offsets, -pointsize, -strokewidth, the sigma
of -blur, -border, the sigma and offsets of -shadow, and every coordinate and length in -draw
(the angles of arc and ellipse stay). -crop is left alone: its sizes come from pictures already
drawn at the scale."""
import re
import sys

NUM = re.compile(r'-?\d+(?:\.\d+)?(?:e-?\d+)?')


def fmt(v):
    r = round(v, 3)
    return str(int(r)) if r == int(r) else ('%.3f' % r).rstrip('0').rstrip('.')


def scale_all(text, k):
    return NUM.sub(lambda m: fmt(float(m.group()) * k), text)


def scale_size(text, k):
    # WxH with an optional flag (!, >, %): whole pixels.
    m = re.fullmatch(r'(\d+)x(\d+)(.*)', text)
    if not m:
        return text
    return '%dx%d%s' % (round(int(m.group(1)) * k), round(int(m.group(2)) * k), m.group(3))


def scale_offsets(text, k):
    # +X+Y, +X-Y, ... (a geometry made of offsets only)
    return re.sub(r'([+-])(\d+(?:\.\d+)?)', lambda m: m.group(1) + fmt(float(m.group(2)) * k), text)


def scale_draw(text, k):
    out = []
    # Primitives follow one another; arc and ellipse end with two angles that must stay.
    for part in re.split(r'(?=\b(?:arc|ellipse|roundrectangle|rectangle|line|circle|polygon|point|path)\b)', text):
        m = re.match(r'\s*(arc|ellipse)\b(.*)', part, re.S)
        if m:
            nums = list(NUM.finditer(m.group(2)))
            head, tail = m.group(2)[:nums[-2].start()] if len(nums) >= 2 else m.group(2), \
                m.group(2)[nums[-2].start():] if len(nums) >= 2 else ''
            out.append(part[:m.start(2)] + scale_all(head, k) + tail)
        else:
            out.append(scale_all(part, k))
    return ''.join(out)


def main():
    k = float(sys.argv[1])
    args = sys.argv[2:]
    out = []
    i = 0
    while i < len(args):
        a = args[i]
        out.append(a)
        nxt = args[i + 1] if i + 1 < len(args) else None
        if nxt is not None:
            if a in ('-size', '-resize'):
                out.append(scale_size(nxt, k)); i += 2; continue
            if a in ('-geometry', '-annotate'):
                out.append(scale_offsets(nxt, k)); i += 2; continue
            if a in ('-pointsize', '-strokewidth', '-border'):
                out.append(fmt(float(nxt) * k)); i += 2; continue
            if a == '-blur':
                r, s = nxt.split('x')
                out.append('%sx%s' % (fmt(float(r) * k), fmt(float(s) * k))); i += 2; continue
            if a == '-shadow':
                m = re.fullmatch(r'(\d+)x(\d+(?:\.\d+)?)(.*)', nxt)
                out.append('%sx%s%s' % (m.group(1), fmt(float(m.group(2)) * k), scale_offsets(m.group(3), k))); i += 2; continue
            if a == '-draw':
                out.append(scale_draw(nxt, k)); i += 2; continue
        i += 1
    sys.stdout.write(''.join(x + '\0' for x in out))


main()
