#!/usr/bin/env python3
"""Writes the interface sprites under assets/UI/ (white shapes, tinted by the widgets).

Deterministic: running it again gives the same bytes. Usage: tools/gen_ui_sprites.py
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "UI")


def write_png(path, w, h, pixel):
    rows = bytearray()
    for y in range(h):
        rows.append(0)  # no filter
        for x in range(w):
            rows.extend(pixel(x + 0.5, y + 0.5))

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def coverage(d):
    """Signed distance (negative inside) to a one-pixel anti-aliased alpha."""
    return max(0.0, min(1.0, 0.5 - d))


def rounded_rect(w, h, r):
    def dist(x, y):
        qx = abs(x - w / 2) - (w / 2 - r)
        qy = abs(y - h / 2) - (h / 2 - r)
        outside = math.hypot(max(qx, 0), max(qy, 0))
        return outside + min(max(qx, qy), 0) - r
    return dist


def shape(w, h, dist, inner=None, shade=True):
    def pixel(x, y):
        a = coverage(dist(x, y))
        # A soft top-to-bottom shade so tinted buttons do not look flat.
        v = 1.0 - (0.12 * y / h if shade else 0.0)
        if inner is not None:
            ring = coverage(-inner(x, y))  # 1 in the border band
            v *= 1.0 - 0.25 * ring
        c = int(round(255 * v))
        return (c, c, c, int(round(255 * a)))
    return pixel


def star(cx, cy, ro, ri):
    pts = []
    for k in range(10):
        ang = math.pi / 2 + k * math.pi / 5
        rad = ro if k % 2 == 0 else ri
        pts.append((cx + rad * math.cos(ang), cy - rad * math.sin(ang)))

    def inside(x, y):
        n = False
        for i in range(len(pts)):
            (x1, y1), (x2, y2) = pts[i], pts[i - 1]
            if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
                n = not n
        return n

    def pixel(x, y):
        # 4x4 supersampling for smooth edges.
        hits = sum(inside(x - 0.5 + (i + 0.5) / 4, y - 0.5 + (j + 0.5) / 4) for i in range(4) for j in range(4))
        return (255, 255, 255, int(round(255 * hits / 16)))
    return pixel


def main():
    os.makedirs(OUT, exist_ok=True)
    write_png(os.path.join(OUT, "button.png"), 128, 64, shape(128, 64, rounded_rect(128, 64, 24)))
    cell = rounded_rect(128, 128, 28)
    write_png(os.path.join(OUT, "cell.png"), 128, 128,
              shape(128, 128, cell, inner=lambda x, y: cell(x, y) + 6))
    write_png(os.path.join(OUT, "bar.png"), 256, 32, shape(256, 32, rounded_rect(256, 32, 16), shade=False))
    write_png(os.path.join(OUT, "star.png"), 64, 64, star(32, 34, 30, 12))
    write_png(os.path.join(OUT, "panel.png"), 64, 64, shape(64, 64, rounded_rect(64, 64, 20), shade=False))


if __name__ == "__main__":
    main()
