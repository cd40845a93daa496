#!/usr/bin/env python3
"""Writes the web app icons to assets/Icons/: a glossy mint-to-pink slime with a face and two
drips on a soft rounded square, at the usual install sizes, plus a maskable variant whose
artwork keeps inside the central safe circle and whose background bleeds to the edges.

Pixels near an edge are supersampled; smooth interiors are shaded once. Deterministic: a
second run writes the same bytes.

Usage: python3 tools/gen_app_icons.py
"""
import math
import os
import sys
from multiprocessing import Pool

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from texkit import (clamp, cover, hexrgb, lerp3, ramp, sd_circle, sd_ellipse, sd_round_rect,  # noqa: E402
                    sd_segment, smin, smoothstep, to8, write_png)

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "Icons")
SIZES = [48, 72, 96, 144, 192, 256, 384, 512]
# Maskable icons may be cut to a circle of 80% of the width; the artwork is shrunk to fit.
MASKABLE_SCALE = 0.78

LIGHT = (-0.45, -0.62, 0.64)
_l = math.sqrt(sum(c * c for c in LIGHT))
LIGHT = tuple(c / _l for c in LIGHT)
HALF = (LIGHT[0], LIGHT[1], LIGHT[2] + 1.0)
_h = math.sqrt(sum(c * c for c in HALF))
HALF = tuple(c / _h for c in HALF)

BODY_RAMP = [(0.0, hexrgb("5ef2c6")), (0.3, hexrgb("8fe6e0")), (0.55, hexrgb("c4b8ff")), (1.0, hexrgb("ff84c6"))]
BODY_DEEP = [(0.0, hexrgb("17b890")), (0.3, hexrgb("3fb0c0")), (0.55, hexrgb("8a72e0")), (1.0, hexrgb("df3f8c"))]
PLUM = hexrgb("3d1d52")
BG_TOP, BG_BOTTOM = hexrgb("fff3fa"), hexrgb("eadfff")


def body_sdf(u, v):
    dome = sd_circle(u, v, 0.5, 0.45, 0.255)
    base = sd_ellipse(u, v, 0.5, 0.62, 0.315, 0.145)
    d = smin(dome, base, 0.1)
    drip1 = smin(sd_segment(u, v, 0.635, 0.66, 0.635, 0.76) - 0.032, sd_circle(u, v, 0.635, 0.775, 0.043), 0.03)
    drip2 = smin(sd_segment(u, v, 0.37, 0.68, 0.37, 0.73) - 0.026, sd_circle(u, v, 0.37, 0.745, 0.033), 0.02)
    d = smin(d, drip1, 0.05)
    return smin(d, drip2, 0.045)


def body_height(u, v):
    d = body_sdf(u, v)
    s = clamp(-d / 0.13)
    return math.sqrt(1 - (1 - s) ** 2) * 0.11, d


def sparkle(u, v, cx, cy, size):
    dx, dy = abs(u - cx) / size, abs(v - cy) / size
    # Four-point star: a concave diamond.
    return math.sqrt(dx) + math.sqrt(dy) - 1.0


def shade(u, v, aa, maskable):
    """Colour of one sample (straight RGBA) and its distance to the nearest edge."""
    edges = []
    # Background.
    if maskable:
        bg_a = 1.0
    else:
        dbg = sd_round_rect(u, v, 0.5, 0.5, 0.5, 0.5, 0.225)
        edges.append(abs(dbg))
        bg_a = cover(dbg, aa)
    bg = lerp3(BG_TOP, BG_BOTTOM, clamp(v * 0.9 + u * 0.2))
    glow = math.exp(-((u - 0.5) ** 2 + (v - 0.5) ** 2) / 0.06)
    bg = lerp3(bg, (1.0, 1.0, 1.0), 0.55 * glow)
    col = bg
    if maskable:
        u = (u - 0.5) / MASKABLE_SCALE + 0.5
        v = (v - 0.5) / MASKABLE_SCALE + 0.5
        aa = aa / MASKABLE_SCALE
    # Faint bubbles on the background.
    for (bx, by, br) in ((0.2, 0.22, 0.06), (0.83, 0.3, 0.04), (0.8, 0.8, 0.055), (0.16, 0.78, 0.035)):
        db = sd_circle(u, v, bx, by, br)
        edges.append(abs(db))
        ring = clamp(1 - abs(db + 0.006) / 0.006) * 0.55 + cover(db, aa) * 0.18
        spot = cover(sd_circle(u, v, bx - br * 0.35, by - br * 0.35, br * 0.22), aa) * 0.6
        col = lerp3(col, (1.0, 1.0, 1.0), clamp(ring + spot))
        col = lerp3(col, hexrgb("f3c8f0"), cover(db, aa) * 0.15)
    # Soft shadow under the slime.
    sh = math.exp(-(((u - 0.53) / 0.3) ** 2 + ((v - 0.86) / 0.035) ** 2))
    col = lerp3(col, hexrgb("c8b0e8"), 0.55 * sh)
    # Sparkles.
    for (sx, sy, ss) in ((0.2, 0.42, 0.055), (0.8, 0.55, 0.04), (0.74, 0.19, 0.035)):
        ds = sparkle(u, v, sx, sy, ss)
        a = clamp(0.5 - ds * ss / aa * 0.5)
        if a > 0:
            edges.append(0.0)
        col = lerp3(col, hexrgb("fff8c8"), a)

    # The slime.
    h, d = body_height(u, v)
    edges.append(abs(d))
    a_body = cover(d, aa)
    if a_body > 0:
        e = 0.009  # a wide difference smooths the crease along each drip's middle
        hx = body_height(u + e, v)[0] - body_height(u - e, v)[0]
        hy = body_height(u, v + e)[0] - body_height(u, v - e)[0]
        nx, ny, nz = -hx, -hy, 2 * e
        inv = 1 / math.sqrt(nx * nx + ny * ny + nz * nz)
        nx, ny, nz = nx * inv, ny * inv, nz * inv
        t = clamp((v - 0.3) * 2.0 + (u - 0.5) * 0.8)
        base = ramp(BODY_RAMP, t)
        deep = ramp(BODY_DEEP, t)
        dd = nx * LIGHT[0] + ny * LIGHT[1] + nz * LIGHT[2]
        c = lerp3(base, deep, clamp((1 - nz) ** 1.6 * 0.8 + 0.25 * clamp(-dd)))
        k = 0.9 + 0.16 * clamp(dd)
        c = (c[0] * k, c[1] * k, c[2] * k)
        # Light scattered inside the jelly, brightest low in the body.
        inner = math.exp(-(((u - 0.55) / 0.2) ** 2 + ((v - 0.64) / 0.1) ** 2))
        c = lerp3(c, lerp3(base, (1, 1, 1), 0.45), 0.4 * inner)
        # Face: blush, eyes with catch-lights, a small smile.
        for bx in (0.355, 0.645):
            db = sd_ellipse(u, v, bx, 0.585, 0.045, 0.026)
            c = lerp3(c, hexrgb("ff5fa4"), 0.5 * smoothstep(0.012, -0.01, db))
        for ex in (0.415, 0.585):
            de = sd_ellipse(u, v, ex, 0.515, 0.038, 0.052)
            edges.append(abs(de))
            ce = cover(de, aa)
            if ce > 0:
                eye = lerp3(PLUM, hexrgb("6a3a8c"), clamp((v - 0.49) * 12))
                for (ox, oy, rr) in ((0.012, -0.018, 0.014), (-0.012, 0.016, 0.007)):
                    dh = sd_circle(u, v, ex + ox, 0.515 + oy, rr)
                    edges.append(abs(dh))
                    eye = lerp3(eye, (1, 1, 1), cover(dh, aa))
                c = lerp3(c, eye, ce)
        # Smile: an arc of a circle below the eyes.
        ang = math.atan2(v - 0.545, u - 0.5)
        if 0.35 < ang < math.pi - 0.35:
            dm = abs(math.hypot(u - 0.5, v - 0.545) - 0.04) - 0.0085
        else:
            ends = [(0.5 + 0.04 * math.cos(a), 0.545 + 0.04 * math.sin(a)) for a in (0.35, math.pi - 0.35)]
            dm = min(math.hypot(u - x, v - y) for x, y in ends) - 0.0085
        edges.append(abs(dm))
        c = lerp3(c, PLUM, cover(dm, aa))
        # Gloss: specular from the shape, then the big window highlight and a small dot.
        sp = nx * HALF[0] + ny * HALF[1] + nz * HALF[2]
        sp = sp ** 60 if sp > 0 else 0.0
        c = lerp3(c, (1, 1, 1), clamp(0.8 * sp))
        gx, gy = u - 0.37, v - 0.33
        rx, ry = gx * 0.866 + gy * 0.5, -gx * 0.5 + gy * 0.866
        dg = math.hypot(rx / 0.095, ry / 0.05) - 1.0
        edges.append(abs(dg) * 0.05)
        fade = clamp(0.95 - 0.5 * (rx / 0.095 + 1) * 0.5 - 0.35 * (ry / 0.05 + 1) * 0.5)
        c = lerp3(c, (1, 1, 1), (0.35 + 0.6 * fade) * cover(dg * 0.05, aa * 1.5))
        dg2 = sd_circle(u, v, 0.29, 0.43, 0.018)
        edges.append(abs(dg2))
        c = lerp3(c, (1, 1, 1), 0.8 * cover(dg2, aa))
        # Bright rim where the back light wraps the lower edge.
        rim = smoothstep(-0.02, 0.0, d) * clamp((v - 0.55) * 4)
        c = lerp3(c, (1, 1, 1), 0.35 * rim)
        col = lerp3(col, c, a_body)
    return (col[0], col[1], col[2], bg_a), min(edges) if edges else 1.0


def render(size, maskable):
    px = 1.0 / size
    out = bytearray(size * size * 4)
    ss = 4
    offs = [(i + 0.5) / ss for i in range(ss)]
    k = 0
    for y in range(size):
        for x in range(size):
            u, v = (x + 0.5) * px, (y + 0.5) * px
            (r, g, b, a), edge = shade(u, v, px, maskable)
            if edge < 2.0 * px:
                pr = pg = pb = pa = 0.0
                for oy in offs:
                    for ox in offs:
                        (r, g, b, a), _ = shade((x + ox) * px, (y + oy) * px, px / ss, maskable)
                        pr += r * a
                        pg += g * a
                        pb += b * a
                        pa += a
                if pa > 0:
                    r, g, b, a = pr / pa, pg / pa, pb / pa, pa / (ss * ss)
                else:
                    r = g = b = a = 0.0
            out[k] = to8(r)
            out[k + 1] = to8(g)
            out[k + 2] = to8(b)
            out[k + 3] = to8(a)
            k += 4
    return out


def build(job):
    size, maskable = job
    name = "icon-%d%s.png" % (size, "-maskable" if maskable else "")
    write_png(os.path.join(OUT, name), size, size, render(size, maskable), 4)
    return name


def write_readme():
    entries = ['    {"src": "icon-%d.png", "sizes": "%dx%d", "type": "image/png", "purpose": "any"},' % (s, s, s)
               for s in SIZES]
    entries.append('    {"src": "icon-512-maskable.png", "sizes": "512x512", "type": "image/png", '
                   '"purpose": "maskable"}')
    lines = [
        "# App icons",
        "",
        "The game's icon: a glossy mint-to-pink slime with a smiling face and two drips, on a",
        "soft lavender rounded square. Written by `tools/gen_app_icons.py` (this file too; do",
        "not edit by hand). They are meant to be copied next to the web build's page.",
        "",
        "- `icon-<size>.png` for sizes %s: RGBA, transparent outside the rounded" % ", ".join(str(s) for s in SIZES),
        "  square (corner radius 22.5% of the side).",
        "- `icon-512-maskable.png`: the background fills the whole square and the artwork is",
        "  shrunk to %d%% so it stays inside the central circle (80%% of the side) that" % int(MASKABLE_SCALE * 100),
        "  launchers keep when they cut an icon to their own shape.",
        "",
        "Manifest entries:",
        "",
        "```json",
        '"icons": [',
    ] + entries + ["]", "```", "", "Regenerate: `python3 tools/gen_app_icons.py` (about 20 s on four cores).", ""]
    with open(os.path.join(OUT, "README.md"), "w") as f:
        f.write("\n".join(lines))


def main():
    os.makedirs(OUT, exist_ok=True)
    jobs = [(512, False), (512, True), (384, False)] + [(s, False) for s in SIZES if s < 384]
    with Pool(4) as pool:
        pool.map(build, jobs)
    write_readme()


if __name__ == "__main__":
    main()
