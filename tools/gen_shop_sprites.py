#!/usr/bin/env python3
"""Writes the shop's icons under assets/UI/Shop/: coin, padlock, advert (play), sound on and
off, vibration on and off. White shapes with a soft shade, tinted by the widgets.

Deterministic: running it again gives the same bytes. Usage: tools/gen_shop_sprites.py
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "UI", "Shop")
SIZE = 96
SAMPLES = 4  # per axis, for smooth edges


def write_png(path, w, h, rgba_rows):
    raw = bytearray()
    for row in rgba_rows:
        raw.append(0)
        raw.extend(row)

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


# Shapes are functions (x, y) -> value in 0..1 on a unit square (y down): 0 outside, 1 for
# the shape's face, and between 0 and 1 for a darker band (rims, engravings).

def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r_out, r_in):
    return lambda x, y: r_in * r_in <= (x - cx) ** 2 + (y - cy) ** 2 <= r_out * r_out


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        qx = max(x0 + r - x, 0, x - (x1 - r))
        qy = max(y0 + r - y, 0, y - (y1 - r))
        return x0 <= x <= x1 and y0 <= y <= y1 and qx * qx + qy * qy <= r * r
    return inside


def polygon(pts):
    def inside(x, y):
        n = False
        for i in range(len(pts)):
            (x1, y1), (x2, y2) = pts[i], pts[i - 1]
            if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
                n = not n
        return n
    return inside


def arc(cx, cy, r, width, a0, a1):
    """A band of the given width along a circle, between angles a0..a1 (radians, y up)."""
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if abs(d - r) > width / 2:
            return False
        a = math.atan2(cy - y, x - cx)
        return a0 <= a <= a1
    return inside


def segment(ax, ay, bx, by, width):
    def inside(x, y):
        vx, vy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy)))
        return math.hypot(x - (ax + t * vx), y - (ay + t * vy)) <= width / 2
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


def render(face, shade_band=None):
    """Alpha from `face`; brightness 1 with a soft top-to-bottom shade, darker in `shade_band`."""
    rows = []
    for py in range(SIZE):
        row = bytearray()
        for px in range(SIZE):
            hits = dark = 0
            for j in range(SAMPLES):
                for i in range(SAMPLES):
                    x = (px + (i + 0.5) / SAMPLES) / SIZE
                    y = (py + (j + 0.5) / SAMPLES) / SIZE
                    if face(x, y):
                        hits += 1
                        if shade_band is not None and shade_band(x, y):
                            dark += 1
            n = SAMPLES * SAMPLES
            a = hits / n
            v = 1.0 - 0.16 * (py + 0.5) / SIZE
            if hits:
                v *= 1.0 - 0.3 * dark / hits
            c = int(round(255 * v))
            row.extend((c, c, c, int(round(255 * a))))
        rows.append(row)
    return rows


def coin():
    face = circle(0.5, 0.5, 0.46)
    rim = ring(0.5, 0.5, 0.46, 0.37)
    # An embossed star in the middle, drawn in the darker band.
    pts = []
    for k in range(10):
        ang = math.pi / 2 + k * math.pi / 5
        rad = 0.22 if k % 2 == 0 else 0.095
        pts.append((0.5 + rad * math.cos(ang), 0.52 - rad * math.sin(ang)))
    return render(face, union(rim, polygon(pts)))


def padlock():
    shackle = arc(0.5, 0.42, 0.19, 0.085, 0.0, math.pi)
    legs = union(segment(0.31, 0.42, 0.31, 0.5, 0.085), segment(0.69, 0.42, 0.69, 0.5, 0.085))
    body = rounded_rect(0.18, 0.46, 0.82, 0.9, 0.09)
    keyhole = union(circle(0.5, 0.63, 0.065), polygon([(0.465, 0.64), (0.535, 0.64), (0.56, 0.78), (0.44, 0.78)]))
    return render(union(shackle, legs, minus(body, keyhole)), shackle)


def play():
    disc = circle(0.5, 0.5, 0.46)
    tri = polygon([(0.4, 0.3), (0.4, 0.7), (0.72, 0.5)])
    return render(minus(disc, tri), ring(0.5, 0.5, 0.46, 0.4))


def speaker_shape():
    return polygon([(0.1, 0.38), (0.26, 0.38), (0.48, 0.18), (0.48, 0.82), (0.26, 0.62), (0.1, 0.62)])


def sound_on():
    waves = union(arc(0.5, 0.5, 0.17, 0.07, -0.9, 0.9), arc(0.5, 0.5, 0.31, 0.07, -0.95, 0.95))
    return render(union(speaker_shape(), waves))


def sound_off():
    cross = union(segment(0.62, 0.36, 0.88, 0.64, 0.075), segment(0.62, 0.64, 0.88, 0.36, 0.075))
    return render(union(speaker_shape(), cross))


def phone():
    body = rounded_rect(0.33, 0.14, 0.67, 0.86, 0.07)
    screen = rounded_rect(0.39, 0.23, 0.61, 0.72, 0.02)
    button = circle(0.5, 0.79, 0.03)
    return minus(body, union(screen, button))


def haptics_on():
    buzz = union(arc(0.5, 0.5, 0.3, 0.06, -0.55, 0.55), arc(0.5, 0.5, 0.3, 0.06, math.pi - 0.55, math.pi),
                 arc(0.5, 0.5, 0.3, 0.06, -math.pi, -math.pi + 0.55),
                 arc(0.5, 0.5, 0.42, 0.06, -0.45, 0.45), arc(0.5, 0.5, 0.42, 0.06, math.pi - 0.45, math.pi),
                 arc(0.5, 0.5, 0.42, 0.06, -math.pi, -math.pi + 0.45))
    return render(union(phone(), buzz))


def haptics_off():
    slash = segment(0.16, 0.84, 0.84, 0.16, 0.08)
    gap = segment(0.16, 0.84, 0.84, 0.16, 0.16)
    return render(union(minus(phone(), gap), slash))


def main():
    os.makedirs(OUT, exist_ok=True)
    icons = {"coin": coin, "lock": padlock, "play": play, "sound_on": sound_on, "sound_off": sound_off,
             "haptics_on": haptics_on, "haptics_off": haptics_off}
    for name, make in icons.items():
        write_png(os.path.join(OUT, name + ".png"), SIZE, SIZE, make())
        print("wrote", os.path.join("assets", "UI", "Shop", name + ".png"))


if __name__ == "__main__":
    main()
