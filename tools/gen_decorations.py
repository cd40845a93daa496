#!/usr/bin/env python3
"""Writes the decoration pictures scattered over the level slimes (assets/DefaultDecorations/).

Each kind has numbered colour/material variants, "<Kind><n>.png" with n from 1, the way a
decoration kind names the texture of its n-th material variant. Sprites are RGBA with a
transparent surround, shaded as small glossy objects lit from the upper left, and
supersampled for smooth edges. Deterministic: a second run writes the same bytes.

Usage: python3 tools/gen_decorations.py
"""
import math
import os
import sys
from multiprocessing import Pool

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from texkit import clamp, hexrgb, hsv, lerp3, rand01, sd_polygon, smoothstep, to8, write_png  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "DefaultDecorations")

LIGHT = (-0.48, -0.58, 0.66)
_l = math.sqrt(sum(c * c for c in LIGHT))
LIGHT = tuple(c / _l for c in LIGHT)
HALF = (LIGHT[0], LIGHT[1], LIGHT[2] + 1.0)
_h = math.sqrt(sum(c * c for c in HALF))
HALF = tuple(c / _h for c in HALF)


def render(size, shade, ss):
    """Supersamples shade(x, y) -> (r, g, b, a) (straight colour) over the sprite and
    returns RGBA bytes. Colour is averaged weighted by alpha so edges do not darken."""
    out = bytearray(size * size * 4)
    inv = 1.0 / (ss * ss)
    offs = [(i + 0.5) / ss for i in range(ss)]
    k = 0
    for y in range(size):
        for x in range(size):
            pr = pg = pb = pa = 0.0
            for oy in offs:
                for ox in offs:
                    r, g, b, a = shade(x + ox, y + oy)
                    if a > 0:
                        pr += r * a
                        pg += g * a
                        pb += b * a
                        pa += a
            if pa > 0:
                out[k] = to8(pr / pa)
                out[k + 1] = to8(pg / pa)
                out[k + 2] = to8(pb / pa)
                out[k + 3] = to8(pa * inv)
            k += 4
    return out


def spec(nx, ny, nz, power):
    s = nx * HALF[0] + ny * HALF[1] + nz * HALF[2]
    return s ** power if s > 0 else 0.0


def diffuse(nx, ny, nz):
    return nx * LIGHT[0] + ny * LIGHT[1] + nz * LIGHT[2]


def add_white(c, k):
    return (c[0] + (1 - c[0]) * k, c[1] + (1 - c[1]) * k, c[2] + (1 - c[2]) * k)


# ---------------------------------------------------------------------------------------
# Beads: glossy glass (or pearl) spheres.

BEADS = [
    # name, light colour, deep colour, pearl
    ("Aqua", hexrgb("c8fbff"), hexrgb("1fb5c9"), False),
    ("Ruby", hexrgb("ffb0c4"), hexrgb("c8103f"), False),
    ("Sapphire", hexrgb("b8d4ff"), hexrgb("2346c8"), False),
    ("Emerald", hexrgb("bff7c8"), hexrgb("129a52"), False),
    ("Amethyst", hexrgb("e4c4ff"), hexrgb("7a2fc4"), False),
    ("Sunny", hexrgb("fff4b0"), hexrgb("f0a000"), False),
    ("Pearl", hexrgb("fffaf6"), hexrgb("e6d6e8"), True),
]


def bead(size, light_c, deep_c, pearl):
    cx = cy = size / 2
    R = size * 0.42

    def shade(x, y):
        dx, dy = (x - cx) / R, (y - cy) / R
        t2 = dx * dx + dy * dy
        # A soft contact shadow under the bead, offset down-right.
        if t2 >= 1.0:
            sx, sy = dx - 0.06, dy - 0.1
            sh = math.exp(-max(0.0, math.sqrt(sx * sx + sy * sy) - 0.92) * 18) * 0.22
            return (0.25, 0.15, 0.3, sh) if sh > 0.01 else (0, 0, 0, 0)
        nz = math.sqrt(1 - t2)
        nx, ny = dx, dy
        d = diffuse(nx, ny, nz)
        if pearl:
            # Nacre: soft white with a hue that drifts from pink to mint across the rim.
            irid = hsv(0.9 + 0.35 * (1 - nz) + 0.1 * dx, 0.18 * (1 - nz) + 0.06, 1.0)
            c = lerp3(light_c, deep_c, (1 - nz) ** 1.5)
            c = (c[0] * irid[0], c[1] * irid[1], c[2] * irid[2])
            k = 0.72 + 0.35 * clamp(d)
            c = (c[0] * k, c[1] * k, c[2] * k)
            c = add_white(c, 0.6 * spec(nx, ny, nz, 18) + 0.9 * spec(nx, ny, nz, 90))
            return (c[0], c[1], c[2], 1.0)
        # Glass: deep colour at the rim, light through the middle, a caustic glow on the
        # side away from the light, and a window-shaped highlight.
        rim = (1 - nz) ** 1.3
        c = lerp3(light_c, deep_c, clamp(0.35 + 0.75 * rim))
        k = 0.82 + 0.25 * clamp(d)
        c = (c[0] * k, c[1] * k, c[2] * k)
        gx, gy = dx - 0.32, dy - 0.38
        glow = math.exp(-(gx * gx + gy * gy) / 0.09)
        c = lerp3(c, add_white(light_c, 0.3), 0.75 * glow)
        # Reflected window: a rounded quad in normal space, up and to the left.
        wx, wy = (dx + 0.38) / 0.2, (dy + 0.42) / 0.15
        win = clamp((1.0 - max(abs(wx + 0.25 * wy), abs(wy))) * 6)
        c = add_white(c, max(win * 0.95, 0.85 * spec(nx, ny, nz, 120)) + 0.25 * spec(nx, ny, nz, 12))
        # A thin bright rim where the glass bends the back light.
        c = add_white(c, 0.25 * smoothstep(0.86, 1.0, math.sqrt(t2)) * clamp(dx + dy + 0.3))
        edge = clamp((1.0 - math.sqrt(t2)) * R * 1.0 + 0.5)
        return (c[0], c[1], c[2], edge)
    return shade


# ---------------------------------------------------------------------------------------
# Puffy shapes (stars, hearts): a signed distance, inflated into a rounded cushion.


def star_points(cx, cy, ro, ri, rot=0.0):
    pts = []
    for k in range(10):
        a = -math.pi / 2 + rot + k * math.pi / 5
        rad = ro if k % 2 == 0 else ri
        pts.append((cx + rad * math.cos(a), cy + rad * math.sin(a)))
    return pts


def puffy(size, sdf, depth, base, light, dark, gloss=1.0, metal=False, outline=None):
    """Shades the shape given by sdf(x, y) (pixels, negative inside) as an inflated
    cushion `depth` pixels deep."""
    eps = 0.5

    def height(x, y):
        d = sdf(x, y)
        s = clamp(-d / depth)
        return math.sqrt(1 - (1 - s) ** 2) * depth * 0.9, d

    def shade(x, y):
        h, d = height(x, y)
        if d > 1.5:
            # Soft shadow below the shape.
            sd = sdf(x - size * 0.03, y - size * 0.045)
            a = clamp(1 - sd / (size * 0.06)) * 0.2 if sd > 0 else 0.2
            return (0.3, 0.15, 0.3, a) if a > 0.005 else (0, 0, 0, 0)
        hx = height(x + eps, y)[0] - height(x - eps, y)[0]
        hy = height(x, y + eps)[0] - height(x, y - eps)[0]
        nx, ny, nz = -hx, -hy, 2 * eps
        inv = 1 / math.sqrt(nx * nx + ny * ny + nz * nz)
        nx, ny, nz = nx * inv, ny * inv, nz * inv
        dd = diffuse(nx, ny, nz)
        if metal:
            # Metal: the colour follows a reflected sky/floor split, hard-edged.
            up = -2 * nz * ny + 0.2
            c = lerp3(base, light, clamp(up * 2.5)) if up > 0 else lerp3(base, dark, clamp(-up * 2.5))
        else:
            c = lerp3(dark, base, clamp(0.5 + 0.8 * dd)) if dd < 0.62 else lerp3(base, light, clamp((dd - 0.62) * 2.2))
        c = add_white(c, gloss * (0.9 * spec(nx, ny, nz, 70) + 0.2 * spec(nx, ny, nz, 10)))
        if outline is not None:
            c = lerp3(c, outline, smoothstep(-2.5, -0.5, d) * 0.6)
        a = clamp(0.5 - d)
        # Shadow beneath the anti-aliased edge, so edge pixels blend onto it.
        if a < 1:
            sd = sdf(x - size * 0.03, y - size * 0.045)
            sa = (clamp(1 - sd / (size * 0.06)) * 0.2 if sd > 0 else 0.2) * (1 - a)
            tot = a + sa
            if tot <= 0:
                return (0, 0, 0, 0)
            w = a / tot
            c = lerp3((0.3, 0.15, 0.3), c, w)
            return (c[0], c[1], c[2], tot)
        return (c[0], c[1], c[2], a)
    return shade


STARS = [
    ("Gold", hexrgb("ffc93a"), hexrgb("fff3b0"), hexrgb("c98a10"), True),
    ("Pink", hexrgb("ff7fbf"), hexrgb("ffd6ec"), hexrgb("d9407f"), False),
    ("Sky", hexrgb("5cc3ff"), hexrgb("d0eeff"), hexrgb("2a7fd0"), False),
    ("Mint", hexrgb("5fe0a8"), hexrgb("d2ffe9"), hexrgb("23a070"), False),
    ("Lilac", hexrgb("b07cff"), hexrgb("e6d6ff"), hexrgb("7344cc"), False),
    ("Silver", hexrgb("c6cad8"), hexrgb("ffffff"), hexrgb("777c98"), True),
]


def star(size, base, light, dark, metal):
    inner = star_points(size / 2, size * 0.53, size * 0.44 - 6, size * 0.2 - 2.5)

    def sdf(x, y):
        # Rounded points: the distance to a slightly smaller star, less a corner radius.
        return sd_polygon(x, y, inner) - 4.0
    return puffy(size, sdf, size * 0.16, base, light, dark, metal=metal)


HEARTS = [
    ("Red", hexrgb("ff3b5c"), hexrgb("ffc2cc"), hexrgb("b8102e")),
    ("Pink", hexrgb("ff8ac4"), hexrgb("ffe0f0"), hexrgb("d64f90")),
    ("Lilac", hexrgb("c290ff"), hexrgb("f0e2ff"), hexrgb("8452d6")),
    ("Mint", hexrgb("6ee8b8"), hexrgb("dcfff0"), hexrgb("2aa87a")),
    ("Peach", hexrgb("ffae80"), hexrgb("ffe6d4"), hexrgb("e06a3a")),
]


def sd_heart(px, py):
    # Exact heart distance (unit heart from y = 0 at the tip to about 1.1 at the lobes, y up).
    px = abs(px)
    if py + px > 1.0:
        return math.hypot(px - 0.25, py - 0.75) - math.sqrt(2.0) / 4.0
    a = (px) ** 2 + (py - 1.0) ** 2
    m = 0.5 * max(px + py, 0.0)
    b = (px - m) ** 2 + (py - m) ** 2
    return math.sqrt(min(a, b)) * (1 if px - py > 0 else -1)


def heart(size, base, light, dark):
    scale = size * 0.62

    def sdf(x, y):
        return sd_heart((x - size / 2) / scale, (size * 0.86 - y) / scale) * scale
    return puffy(size, sdf, size * 0.17, base, light, dark)


# ---------------------------------------------------------------------------------------
# Glitter flakes: faceted metallic hexagons with a glint.

FLAKES = [
    ("Gold", hexrgb("ffcf40"), hexrgb("fff6c0"), hexrgb("b07810"), None),
    ("Silver", hexrgb("d4d8e6"), hexrgb("ffffff"), hexrgb("80869e"), None),
    ("Rose", hexrgb("ff8fc0"), hexrgb("ffe4f0"), hexrgb("c04a80"), None),
    ("Holo", hexrgb("e0d8ff"), hexrgb("ffffff"), hexrgb("9080c0"), "holo"),
    ("Aqua", hexrgb("5fe6ff"), hexrgb("e0fbff"), hexrgb("1a98c0"), None),
    ("Violet", hexrgb("b46bff"), hexrgb("efdcff"), hexrgb("6a2fc0"), None),
]


def flake(size, base, light, dark, mode, seed):
    cx, cy = size / 2, size / 2
    R = size * 0.39
    verts = []
    for k in range(6):
        a = math.pi / 6 + k * math.pi / 3 + 0.12
        rr = R * (0.9 + 0.14 * rand01(seed, k))
        verts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    # Each facet (triangle centre-edge) tilts a different way.
    tilts = []
    for k in range(6):
        a = math.pi / 6 + (k + 0.5) * math.pi / 3 + 0.12
        tilt = 0.45 + 0.35 * rand01(seed, 20 + k)
        nx, ny = math.cos(a) * tilt, math.sin(a) * tilt
        nz = math.sqrt(max(0.05, 1 - nx * nx - ny * ny))
        tilts.append((nx, ny, nz))
    gx, gy = cx - R * 0.42, cy - R * 0.5  # glint position

    def shade(x, y):
        d = sd_polygon(x, y, verts)
        ang = (math.atan2(y - cy, x - cx) - math.pi / 6 - 0.12) % (2 * math.pi)
        k = int(ang / (math.pi / 3)) % 6
        # Glint: thin rays and a core, drawn over the flake and past its edge.
        ddx, ddy = x - gx, y - gy
        ray = (math.exp(-abs(ddy) / 0.8) * max(0.0, 1 - abs(ddx) / (R * 1.1)) ** 2 +
               math.exp(-abs(ddx) / 0.8) * max(0.0, 1 - abs(ddy) / (R * 1.1)) ** 2)
        core = math.exp(-(ddx * ddx + ddy * ddy) / 10.0)
        g = clamp(0.9 * ray + core)
        a = clamp(0.5 - d)
        if a <= 0:
            return (1.0, 1.0, 1.0, g * 0.95) if g > 0.01 else (0, 0, 0, 0)
        nx, ny, nz = tilts[k]
        dd = diffuse(nx, ny, nz)
        dist_r = math.hypot(x - cx, y - cy)
        if mode == "holo":
            c0 = hsv(0.08 + k / 6.0 + 0.12 * dist_r / R, 0.45, 1.0)
            c = lerp3(lerp3(c0, dark, 0.4), c0, clamp(0.5 + dd))
        else:
            c = lerp3(dark, base, clamp(0.3 + 1.2 * dd)) if dd < 0.58 else lerp3(base, light, clamp((dd - 0.58) * 2.5))
        # Bright creases between facets and a sharp rim.
        a2 = ang % (math.pi / 3)
        crease = math.exp(-min(a2, math.pi / 3 - a2) * dist_r / 0.7)
        c = add_white(c, 0.45 * crease + 0.6 * smoothstep(-2.0, -0.3, d) + 0.5 * spec(nx, ny, nz, 30))
        c = add_white(c, g)
        return (c[0], c[1], c[2], max(a, g * 0.95))
    return shade


# ---------------------------------------------------------------------------------------
# Foam balls: light matte polystyrene beads with a fine grain.

FOAM = [
    ("Pink", hexrgb("ffa8cc")),
    ("Sky", hexrgb("9fd4ff")),
    ("Lemon", hexrgb("fff08a")),
    ("Mint", hexrgb("a8f0cc")),
    ("Lilac", hexrgb("d2b4ff")),
    ("White", hexrgb("fbf8ff")),
    ("Orange", hexrgb("ffc28a")),
]


def foam_ball(size, base, seed):
    cx = cy = size / 2
    R = size * 0.41
    shadow_c = lerp3(base, hexrgb("8070b0"), 0.45)

    def grain(x, y):
        # Value noise on a 3-pixel lattice: the beads' pressed-foam texture.
        gx, gy = x / 2.2, y / 2.2
        ix, iy = int(gx), int(gy)
        tx, ty = gx - ix, gy - iy
        tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)
        a = rand01(ix, iy, seed)
        b = rand01(ix + 1, iy, seed)
        c = rand01(ix, iy + 1, seed)
        d = rand01(ix + 1, iy + 1, seed)
        return a + (b - a) * tx + (c - a) * ty + (a - b - c + d) * tx * ty

    def shade(x, y):
        dx, dy = (x - cx) / R, (y - cy) / R
        t2 = dx * dx + dy * dy
        if t2 >= 1.0:
            sx, sy = dx - 0.06, dy - 0.1
            sh = math.exp(-max(0.0, math.sqrt(sx * sx + sy * sy) - 0.92) * 16) * 0.2
            return (0.25, 0.15, 0.3, sh) if sh > 0.01 else (0, 0, 0, 0)
        nz = math.sqrt(1 - t2)
        gr = grain(x, y) - 0.5
        nx, ny = dx + 0.3 * gr, dy - 0.3 * gr
        d = diffuse(nx, ny, nz)
        wrap = clamp((d + 0.35) / 1.35)  # soft, light-scattering falloff
        c = lerp3(shadow_c, base, wrap)
        c = add_white(c, 0.3 * wrap ** 4 + 0.18 * spec(nx, ny, nz, 8) + 0.2 * gr)
        c = add_white(c, 0.22 * smoothstep(0.8, 1.0, math.sqrt(t2)) * clamp(dx + dy))  # back-light rim
        edge = clamp((1.0 - math.sqrt(t2)) * R + 0.5)
        return (c[0], c[1], c[2], edge)
    return shade


# ---------------------------------------------------------------------------------------


# kind, sprite size, supersampling, description, variant table
KINDS = [
    ("GlitterFlake", 64, 4, "faceted metallic hexagon flake with a four-point glint", FLAKES),
    ("Bead", 96, 3, "glass bead: deep-coloured rim, light core, caustic glow, window highlight "
                    "(Pearl: opaque nacre)", BEADS),
    ("Star", 96, 3, "puffy five-point star, rounded points (Gold and Silver shaded as metal)", STARS),
    ("FoamBall", 64, 4, "matte polystyrene foam ball with a fine grain and soft highlight", FOAM),
    ("Heart", 96, 3, "puffy glossy heart", HEARTS),
]


def jobs():
    out = []
    for kind, size, ss, _, table in KINDS:
        for i, row in enumerate(table):
            name = row[0]
            if kind == "Bead":
                what = ("bead",) + tuple(row[1:])
            elif kind == "Star":
                what = ("star",) + tuple(row[1:])
            elif kind == "Heart":
                what = ("heart",) + tuple(row[1:])
            elif kind == "GlitterFlake":
                what = ("flake",) + tuple(row[1:]) + (300 + i,)
            else:
                what = ("foam", row[1], 400 + i)
            out.append((kind, i + 1, name, size, ss, what))
    return out


def write_readme():
    lines = [
        "# Decoration pictures",
        "",
        "Pictures of the small decorations scattered over a level slime. Written by",
        "`tools/gen_decorations.py` (this list too; do not edit by hand).",
        "",
        "Files are `<Kind><n>.png`, n counting variants from 1: a decoration kind names one",
        "texture and its n-th material variant uses that name followed by n (variant 1 is",
        "`Bead1`). The level scene looks these names up under `DefaultTextures/`, so a kind that",
        "uses them needs the files there (copied at build time, or this folder added to the",
        "lookup).",
        "",
        "All are RGBA on a transparent surround with a faint drop shadow, lit from the upper",
        "left, supersampled at the edges.",
        "",
        "| Kind | Size | Look | Variants |",
        "|---|---|---|---|",
    ]
    for kind, size, _, desc, table in KINDS:
        variants = ", ".join("%d %s" % (i + 1, row[0]) for i, row in enumerate(table))
        lines.append("| %s | %dx%d | %s | %s |" % (kind, size, size, desc, variants))
    lines += ["", "Regenerate: `python3 tools/gen_decorations.py` (a few seconds).", ""]
    with open(os.path.join(OUT, "README.md"), "w") as f:
        f.write("\n".join(lines))


def build(job):
    kind, num, _, size, ss, spec_ = job
    what = spec_[0]
    if what == "bead":
        shade = bead(size, *spec_[1:])
    elif what == "star":
        shade = star(size, *spec_[1:])
    elif what == "heart":
        shade = heart(size, *spec_[1:])
    elif what == "flake":
        shade = flake(size, *spec_[1:])
    else:
        shade = foam_ball(size, *spec_[1:])
    write_png(os.path.join(OUT, "%s%d.png" % (kind, num)), size, size, render(size, shade, ss), 4)
    return kind, num


def main():
    os.makedirs(OUT, exist_ok=True)
    with Pool(4) as pool:
        pool.map(build, jobs())
    write_readme()


if __name__ == "__main__":
    main()
