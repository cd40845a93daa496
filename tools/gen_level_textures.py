#!/usr/bin/env python3
"""Writes the level slimes' main textures to assets/DefaultTextures/ (one PNG per look).

Every texture tiles seamlessly (all noise, cells and stripes wrap at the tile edge), is kept
bright (the re-hue in the level scene rotates hues but cannot lift near-black) and carries
fine structure for the refraction to bend. Deterministic: a second run writes the same bytes.

Usage: python3 tools/gen_level_textures.py [Name ...]   (no names: all of them)
"""
import math
import os
import sys
from multiprocessing import Pool

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from texkit import (TAU, Rng, blur, bump, clamp, cyclic_ramp, fbm, hexrgb, hsv, lerp3,  # noqa: E402
                    rand01, ramp, sample, sd_polygon, sd_segment, smoothstep, to8, worley, write_png)

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "DefaultTextures")
N = 256

# Below this brightest channel a pixel reads as black on a phone; every texture stays above.
MIN_PEAK = 0.30


# ---------------------------------------------------------------------------------------
# Image helpers: an image is three flat float lists (r, g, b), row-major, N x N.


def blank(n, c):
    return [[c[0]] * (n * n), [c[1]] * (n * n), [c[2]] * (n * n)]


def from_fn(n, fn):
    img = blank(n, (0, 0, 0))
    r, g, b = img
    for i in range(n * n):
        c = fn(i)
        r[i], g[i], b[i] = c
    return img


def wrap_delta(d, n):
    return (d + n / 2) % n - n / 2


def splat(img, n, cx, cy, rad, fn, additive=False):
    """Runs fn(dx, dy) over the pixels within `rad` of (cx, cy) (pixels, wrapping). fn gives
    (rgb, alpha) to composite over the image, or an rgb to add when `additive`."""
    r, g, b = img
    x0, x1 = int(math.floor(cx - rad)), int(math.ceil(cx + rad))
    y0, y1 = int(math.floor(cy - rad)), int(math.ceil(cy + rad))
    for py in range(y0, y1 + 1):
        dy = py + 0.5 - cy
        row = (py % n) * n
        for px in range(x0, x1 + 1):
            dx = px + 0.5 - cx
            res = fn(dx, dy)
            if res is None:
                continue
            i = row + (px % n)
            if additive:
                r[i] += res[0]
                g[i] += res[1]
                b[i] += res[2]
            else:
                c, a = res
                if a <= 0:
                    continue
                k = 1 - a
                r[i] = r[i] * k + c[0] * a
                g[i] = g[i] * k + c[1] * a
                b[i] = b[i] * k + c[2] * a


def glint(img, n, cx, cy, size, colour, strength=1.0):
    """A four-point sparkle: a bright core with thin rays along the axes and diagonals."""
    def fn(dx, dy):
        ax, ay = abs(dx), abs(dy)
        core = math.exp(-(dx * dx + dy * dy) / (0.18 * size * size / 9 + 0.6))
        ray = math.exp(-ay / 0.55) * max(0.0, 1 - ax / size) ** 2 + math.exp(-ax / 0.55) * max(0.0, 1 - ay / size) ** 2
        du, dv = abs(dx + dy) * 0.7071, abs(dx - dy) * 0.7071
        diag = 0.45 * (math.exp(-dv / 0.5) * max(0.0, 1 - du / (0.5 * size)) ** 2 +
                       math.exp(-du / 0.5) * max(0.0, 1 - dv / (0.5 * size)) ** 2)
        k = strength * (core + 0.85 * ray + diag)
        return (colour[0] * k, colour[1] * k, colour[2] * k)
    splat(img, n, cx, cy, size + 1, fn, additive=True)


def glossy(img, n, height, strength, spec_amount, shade=0.35, shininess=40.0, tint=(1, 1, 1),
           shadow=(0, 0, 0)):
    """Lights the image as a wet surface over `height`: gentle diffuse shading and a baked
    specular sheen, which is what makes a texture read as glossy before any lighting.
    `shadow` is how much of each channel survives in shade (0: plain darkening), which
    keeps the shade of warm colours warm instead of muddy."""
    diff, spec = bump(height, n, strength, shininess=shininess)
    r, g, b = img
    for i in range(n * n):
        d = 1.0 + shade * (max(diff[i], 0.0) - 1.0)
        s = spec[i] * spec_amount
        if d < 1.0:
            k = 1.0 - d
            r[i] *= 1.0 - k * (1.0 - shadow[0])
            g[i] *= 1.0 - k * (1.0 - shadow[1])
            b[i] *= 1.0 - k * (1.0 - shadow[2])
        else:
            r[i] *= d
            g[i] *= d
            b[i] *= d
        r[i] += s * tint[0]
        g[i] += s * tint[1]
        b[i] += s * tint[2]


def finish(img, n):
    """Clamps, tone-maps over-bright sums softly and checks the brightness floor."""
    r, g, b = img
    out = bytearray(n * n * 3)
    lowest = 1.0
    for i in range(n * n):
        c = [r[i], g[i], b[i]]
        peak = max(c)
        if peak > 1.0:
            # Over-bright additive light desaturates towards white instead of clipping a hue.
            extra = min(1.0, (peak - 1.0) * 0.35)
            c = [min(1.0, v) + (1.0 - min(1.0, v)) * extra for v in c]
        lowest = min(lowest, max(c))
        out[i * 3] = to8(c[0])
        out[i * 3 + 1] = to8(c[1])
        out[i * 3 + 2] = to8(c[2])
    return out, lowest


def bubble_layer(img, n, rng, count, rmin, rmax, tint, rim=0.55, body=0.12, hl=0.9):
    """Clear air bubbles: a faint body, a bright rim, a specular dot and a soft caustic."""
    for _ in range(count):
        cx, cy = rng.uniform(0, n), rng.uniform(0, n)
        rr = rmin + (rmax - rmin) * rng.next() ** 2.2

        def fn(dx, dy, rr=rr):
            d = math.hypot(dx, dy)
            if d > rr + 1.5:
                return None
            t = d / rr
            edge = clamp(rr + 0.5 - d)
            inside = body * (0.4 + 0.6 * t * t)
            ring = rim * math.exp(-((t - 0.93) / 0.07) ** 2)
            sx, sy = dx + 0.38 * rr, dy + 0.38 * rr
            spot = hl * math.exp(-(sx * sx + sy * sy) / (0.045 * rr * rr + 0.3))
            cx2, cy2 = dx - 0.35 * rr, dy - 0.42 * rr
            caustic = 0.35 * math.exp(-(cx2 * cx2 + cy2 * cy2 * 3) / (0.06 * rr * rr + 0.3))
            k = edge * (inside + ring + caustic) + spot * edge
            return (tint[0] * k, tint[1] * k, tint[2] * k)
        splat(img, n, cx, cy, rr + 2, fn, additive=True)


def star_field(img, n, rng, count, bright, colours, big=0):
    for _ in range(count):
        cx, cy = rng.uniform(0, n), rng.uniform(0, n)
        c = rng.choice(colours)
        k = bright * (0.25 + 0.75 * rng.next() ** 3)
        w = 0.35 + 0.5 * rng.next()

        def fn(dx, dy, k=k, c=c, w=w):
            e = k * math.exp(-(dx * dx + dy * dy) / w)
            return (c[0] * e, c[1] * e, c[2] * e)
        splat(img, n, cx, cy, 3, fn, additive=True)
    for _ in range(big):
        glint(img, n, rng.uniform(0, n), rng.uniform(0, n), rng.uniform(5, 11), rng.choice(colours),
              rng.uniform(0.6, 1.0))


# ---------------------------------------------------------------------------------------
# The textures. Each takes the tile size and returns an image.


def glitter(n):
    """Holographic glitter: a pink-violet-gold body, a carpet of flakes that each catch the
    light differently, and a few star glints."""
    hue = fbm(n, 3, 4, 11)
    lum = fbm(n, 6, 4, 12)
    img = from_fn(n, lambda i: hsv(0.86 + 0.16 * hue[i], 0.55 + 0.2 * lum[i], 0.72 + 0.12 * lum[i]))
    rng = Rng(101)
    cell = 4
    for j in range(n // cell):
        for i in range(n // cell):
            for _ in range(2):
                cx = i * cell + rng.uniform(0, cell)
                cy = j * cell + rng.uniform(0, cell)
                size = rng.uniform(0.9, 2.1)
                ang = rng.uniform(0, math.pi)
                ca, sa = math.cos(ang), math.sin(ang)
                hidx = hue[(int(cy) % n) * n + int(cx) % n]
                facet = rng.next() ** 1.6
                h = 0.86 + 0.16 * hidx + rng.uniform(-0.12, 0.12)
                col = hsv(h, 0.75 - 0.55 * facet ** 3, 0.55 + 0.45 * facet)
                if rng.next() < 0.12:
                    col = hsv(0.12 + rng.uniform(-0.03, 0.03), 0.65, 0.9 + 0.1 * facet)  # gold flakes

                def fn(dx, dy, ca=ca, sa=sa, size=size, col=col):
                    rx, ry = dx * ca + dy * sa, -dx * sa + dy * ca
                    d = max(abs(rx), abs(ry) * 1.15, (abs(rx) + abs(ry)) * 0.8) - size
                    a = clamp(0.5 - d)
                    return (col, a) if a > 0 else None
                splat(img, n, cx, cy, size + 2, fn)
    for _ in range(70):
        glint(img, n, rng.uniform(0, n), rng.uniform(0, n), rng.uniform(3.5, 9), (1.0, 0.95, 1.0),
              rng.uniform(0.5, 1.0))
    return img


def marble(n):
    """Blush marble: pink, cream and lilac clouds crossed by soft rose veins, finer violet
    veins and a hairline of gold, polished to a soft sheen."""
    turb = fbm(n, 2, 5, 21, gain=0.45)
    turb2 = fbm(n, 2, 6, 22, gain=0.55)
    cloud = fbm(n, 2, 4, 23)
    cloud2 = fbm(n, 4, 3, 24)
    img = blank(n, (0, 0, 0))
    r, g, b = img
    pal = [(0.0, hexrgb("f4c8e8")), (0.35, hexrgb("ffd9e6")), (0.65, hexrgb("fff2ee")), (1.0, hexrgb("dccfff"))]
    vein = [(0.0, hexrgb("c9457a")), (0.12, hexrgb("e27fa4")), (0.35, hexrgb("f6b8cd")), (1.0, (1, 1, 1))]
    violet, gold = hexrgb("8f72d8"), hexrgb("f3c257")
    for y in range(n):
        v = (y + 0.5) / n
        for x in range(n):
            u = (x + 0.5) / n
            i = y * n + x
            base = ramp(pal, clamp(0.5 + 0.9 * cloud[i] + 0.25 * cloud2[i]))
            s1 = abs(math.sin(math.pi * (u + v + 1.6 * turb[i] + 0.3 * turb2[i])))
            s2 = abs(math.sin(math.pi * (2 * u - v + 2.0 * turb2[i])))
            s3 = abs(math.sin(math.pi * (u + 2 * v + 1.2 * turb[i] + 1.2 * turb2[i])))
            vc = ramp(vein, s1 ** 0.6)
            c = lerp3(base, vc, clamp((1 - s1 ** 0.6) * 1.15) * (0.75 + 0.25 * cloud2[i]))
            c = lerp3(c, violet, clamp(math.exp(-s2 / 0.05) * 0.55 + math.exp(-s2 / 0.2) * 0.12))
            c = lerp3(c, gold, clamp(math.exp(-s3 / 0.02) * 0.85))
            r[i], g[i], b[i] = c
    glossy(img, n, blur(cloud, n, 3), 30, 0.3, shade=0.15, shininess=25)
    return img


def galaxy(n):
    """Deep violet space with magenta and teal nebulae, dust lanes and stars."""
    q = fbm(n, 2, 5, 31)
    s = fbm(n, 3, 5, 32)
    neb = fbm(n, 2, 6, 33)
    neb2 = fbm(n, 3, 6, 34)
    img = blank(n, (0, 0, 0))
    r, g, b = img
    stops = [(0.0, hexrgb("2a1a5e")), (0.35, hexrgb("4b2590")), (0.6, hexrgb("a83aa8")),
             (0.8, hexrgb("ef6fb0")), (1.0, hexrgb("ffd6ec"))]
    for y in range(n):
        v = (y + 0.5) / n
        for x in range(n):
            u = (x + 0.5) / n
            i = y * n + x
            a = sample(neb, n, u + 0.35 * q[i], v + 0.35 * s[i])
            t = clamp(0.5 + 0.9 * a)
            c = ramp(stops, t)
            teal = clamp(sample(neb2, n, u - 0.3 * s[i], v + 0.3 * q[i]) * 1.6 + 0.1)
            c = lerp3(c, hexrgb("3fb6d8"), 0.55 * teal * teal)
            r[i], g[i], b[i] = c
    rng = Rng(301)
    star_field(img, n, rng, 900, 0.9, [(1, 1, 1), (0.8, 0.9, 1), (1, 0.85, 0.95), (1, 0.95, 0.8)], big=14)
    return img


def candy_stripes(n):
    """Twisted candy: diagonal raised stripes (pink, white, mint, white, lemon) with a
    cylinder-shaped sheen each, and a sugar sparkle."""
    seq = [(hexrgb("ff5fa2"), 0.30), (hexrgb("fff6fa"), 0.14), (hexrgb("5fe0b8"), 0.22),
           (hexrgb("fff6fa"), 0.14), (hexrgb("ffd75e"), 0.20)]
    bounds, acc = [], 0.0
    for c, w in seq:
        bounds.append((acc, acc + w, c))
        acc += w
    sugar = fbm(n, 32, 2, 41)
    img = blank(n, (0, 0, 0))
    r, g, b = img
    height = [0.0] * (n * n)
    for y in range(n):
        v = (y + 0.5) / n
        for x in range(n):
            u = (x + 0.5) / n
            i = y * n + x
            t = ((u + v) * 3 + 0.06 * math.sin(TAU * (u - v) * 2)) % 1.0
            for (a0, a1, c) in bounds:
                if t < a1:
                    break
            p = (t - a0) / (a1 - a0)
            h = math.sqrt(max(0.0, 1 - (2 * p - 1) ** 2))
            groove = smoothstep(0.0, 0.12, p) * smoothstep(0.0, 0.12, 1 - p)
            k = 0.84 + 0.16 * groove
            sheen = 0.55 * math.exp(-((p - 0.32) / 0.1) ** 2)
            cc = [ch * k + sheen for ch in c]
            sp = max(0.0, sugar[i] - 0.25) * 0.8
            r[i], g[i], b[i] = cc[0] + sp, cc[1] + sp, cc[2] + sp
            height[i] = h * 0.4
    glossy(img, n, height, 10, 0.25, shade=0.25)
    return img


def holographic_swirl(n):
    """Iridescent foil: pastel spectrum in marbled swirls, thin-film banding and a sheen."""
    f1 = fbm(n, 2, 3, 51)
    f2 = fbm(n, 2, 3, 52)
    f3 = fbm(n, 3, 3, 53)
    fine = fbm(n, 8, 2, 54)
    pal = [hexrgb("7ff0ff"), hexrgb("b39cff"), hexrgb("ff8fd0"), hexrgb("ffe27f"), hexrgb("8fffc2")]
    img = blank(n, (0, 0, 0))
    r, g, b = img
    height = [0.0] * (n * n)
    for y in range(n):
        v = (y + 0.5) / n
        for x in range(n):
            u = (x + 0.5) / n
            i = y * n + x
            w = sample(f1, n, u + 0.55 * f2[i], v + 0.55 * f3[i])
            t = 1.7 * w + 0.3 * math.sin(TAU * (u + v)) + 0.06 * fine[i]
            c = cyclic_ramp(pal, t)
            film = 0.88 + 0.12 * math.cos(TAU * 6 * t)
            r[i], g[i], b[i] = c[0] * film, c[1] * film, c[2] * film
            height[i] = w
    glossy(img, n, height, 45, 0.5, shade=0.25, shininess=30)
    rng = Rng(501)
    for _ in range(45):
        glint(img, n, rng.uniform(0, n), rng.uniform(0, n), rng.uniform(3, 7), (1, 1, 1), rng.uniform(0.4, 0.9))
    return img


def wrapped_metaballs(n, blobs):
    field = [0.0] * (n * n)
    for y in range(n):
        for x in range(n):
            s = 0.0
            for (bx, by, br, sy) in blobs:
                dx = wrap_delta(x + 0.5 - bx, n)
                dy = wrap_delta(y + 0.5 - by, n) / sy
                d2 = (dx * dx + dy * dy) / (br * br)
                if d2 < 4.0:
                    k = 1.0 - d2 / 4.0
                    s += k * k * k
            field[y * n + x] = s
    return field


def lava_lamp(n):
    """Warm wax blobs, rounded and shiny, rising through magenta-violet liquid."""
    rng = Rng(602)
    blobs = [(rng.uniform(0, n), rng.uniform(0, n), rng.uniform(14, 30), rng.uniform(1.0, 1.7)) for _ in range(12)]
    blobs += [(rng.uniform(0, n), rng.uniform(0, n), rng.uniform(5, 9), 1.0) for _ in range(10)]
    field = wrapped_metaballs(n, blobs)
    liquid = fbm(n, 2, 4, 61)
    img = blank(n, (0, 0, 0))
    r, g, b = img
    height = [0.0] * (n * n)
    wax = [(0.0, hexrgb("ff3f7a")), (0.35, hexrgb("ff7a3a")), (0.75, hexrgb("ffb43a")), (1.0, hexrgb("ffe680"))]
    thr = 0.42
    for i in range(n * n):
        f = field[i]
        lq = lerp3(hexrgb("5e1a8c"), hexrgb("b0237e"), clamp(0.5 + 0.9 * liquid[i]))
        lq = lerp3(lq, hexrgb("ff5a8a"), 0.35 * smoothstep(0.1, thr, f))
        m = smoothstep(thr - 0.015, thr + 0.015, f)
        core = clamp((f - thr) / 0.9)
        c = lerp3(lq, ramp(wax, core ** 0.7), m)
        r[i], g[i], b[i] = c
        height[i] = math.sqrt(clamp((f - thr + 0.05) / 1.2))
    glossy(img, n, blur(height, n, 1), 45, 0.7, shade=0.3, shininess=30, tint=(1.0, 0.95, 0.9))
    bubble_layer(img, n, rng, 25, 1.5, 4, (1.0, 0.8, 0.9), rim=0.35, body=0.06, hl=0.7)
    return img


def ocean(n):
    """Sunlit shallow sea: teal-blue depths under a net of bright, wobbling caustics."""
    f1, f2, _ = worley(n, 6, 71)
    g1, g2, _ = worley(n, 10, 72)
    wx = fbm(n, 3, 4, 73)
    wy = fbm(n, 3, 4, 74)
    depth = fbm(n, 2, 4, 75)
    edge1 = [b - a for a, b in zip(f1, f2)]
    edge2 = [b - a for a, b in zip(g1, g2)]
    img = blank(n, (0, 0, 0))
    r, g, b = img
    stops = [(0.0, hexrgb("0d5fa8")), (0.5, hexrgb("1496c2")), (1.0, hexrgb("3cd6d2"))]
    for y in range(n):
        v = (y + 0.5) / n
        for x in range(n):
            u = (x + 0.5) / n
            i = y * n + x
            c = ramp(stops, clamp(0.5 + 0.9 * depth[i]))
            e1 = sample(edge1, n, u + 0.12 * wx[i], v + 0.12 * wy[i])
            e2 = sample(edge2, n, u - 0.1 * wy[i], v + 0.1 * wx[i])
            caus = math.exp(-e1 / 0.05) * 0.8 + math.exp(-e2 / 0.045) * 0.45
            c = lerp3(c, hexrgb("e0fdff"), clamp(caus))
            c = lerp3(c, hexrgb("7fe8ff"), clamp(math.exp(-e1 / 0.2) * 0.25))
            r[i], g[i], b[i] = c
    glossy(img, n, blur(depth, n, 2), 40, 0.35, shade=0.25, shininess=30)
    bubble_layer(img, n, Rng(701), 30, 1.5, 6, (0.85, 1.0, 1.0), rim=0.5, body=0.08)
    return img


def bubblegum(n):
    """Chewy pink swirls with blown bubbles."""
    f1 = fbm(n, 2, 4, 81)
    f2 = fbm(n, 3, 3, 82)
    img = blank(n, (0, 0, 0))
    r, g, b = img
    height = [0.0] * (n * n)
    for y in range(n):
        v = (y + 0.5) / n
        for x in range(n):
            u = (x + 0.5) / n
            i = y * n + x
            t = math.sin(TAU * (2 * u + v) + 6 * f1[i] + 2 * f2[i])
            c = lerp3(hexrgb("ff6fae"), hexrgb("ffc2de"), smoothstep(-0.3, 0.6, t))
            c = lerp3(c, hexrgb("ff4f95"), smoothstep(0.55, 0.95, -t) * 0.6)
            r[i], g[i], b[i] = c
            height[i] = 0.25 * t + 0.4 * f2[i]
    glossy(img, n, blur(height, n, 1), 10, 0.35, shade=0.3, shininess=30)
    bubble_layer(img, n, Rng(801), 40, 3, 22, (1.0, 0.92, 0.97), rim=0.5, body=0.1, hl=0.9)
    return img


def mint_chip(n):
    """Mint cream with angular chocolate chips and crumbs."""
    cream = fbm(n, 4, 4, 91)
    swirl = fbm(n, 2, 3, 92)
    img = blank(n, (0, 0, 0))
    r, g, b = img
    height = [0.0] * (n * n)
    for y in range(n):
        v = (y + 0.5) / n
        for x in range(n):
            u = (x + 0.5) / n
            i = y * n + x
            s = math.sin(TAU * (u + v) * 2 + 5 * swirl[i])
            c = lerp3(hexrgb("8fe9c4"), hexrgb("d2fbe6"), clamp(0.5 + 0.6 * cream[i] + 0.25 * s))
            r[i], g[i], b[i] = c
            height[i] = 0.25 * cream[i] + 0.15 * s
    glossy(img, n, blur(height, n, 1), 12, 0.3, shade=0.3, shininess=30)
    rng = Rng(902)
    choc_dark, choc, choc_light = hexrgb("5e3526"), hexrgb("7d4b33"), hexrgb("b07a5c")
    for k in range(150):
        cx, cy = rng.uniform(0, n), rng.uniform(0, n)
        rr = rng.uniform(7, 12.5) if k < 55 else rng.uniform(1.6, 3.6)
        m = 5 + int(rng.next() * 3)
        a0 = rng.uniform(0, TAU)
        squash = rng.uniform(0.6, 1.0)
        rot = rng.uniform(0, TAU)
        pts = []
        for j in range(m):
            ang = a0 + TAU * (j + rng.uniform(-0.25, 0.25)) / m
            rad = rr * rng.uniform(0.7, 1.0)
            px, py = rad * math.cos(ang), rad * math.sin(ang) * squash
            pts.append((px * math.cos(rot) - py * math.sin(rot), px * math.sin(rot) + py * math.cos(rot)))

        def fn(dx, dy, pts=pts, rr=rr):
            d = sd_polygon(dx, dy, pts)
            a = clamp(0.5 - d)
            if a <= 0:
                return None
            # Bevel: the rim facing the upper left catches light, the far rim is in shade.
            bevel = clamp(1.0 + d / 1.6)
            lit = -(dx + dy) / (1.414 * (math.hypot(dx, dy) + 1e-3))
            c = lerp3(choc, choc_light, bevel * clamp(lit) * 0.9) if lit > 0 else \
                lerp3(choc, choc_dark, bevel * clamp(-lit) * 0.8)
            sx, sy = dx + 0.3 * rr, dy + 0.3 * rr
            spot = 0.35 * math.exp(-(sx * sx + sy * sy) / (0.05 * rr * rr + 0.5))
            return (c[0] + spot, c[1] + spot * 0.9, c[2] + spot * 0.8), a
        splat(img, n, cx, cy, rr + 2, fn)
    return img


def neon(n):
    """Glowing tubes in pink, cyan, lime and yellow looping over a deep violet board."""
    bg = fbm(n, 4, 4, 111)
    img = from_fn(n, lambda i: lerp3(hexrgb("2b1266"), hexrgb("4c1c86"), 0.5 + 0.8 * bg[i]))
    r, g, b = img
    tubes = [(0.15, 0.07, 1, 0.3, hexrgb("ff2fa8"), 0), (0.42, 0.06, 2, 1.4, hexrgb("1fd8ff"), 0),
             (0.70, 0.08, 1, 2.6, hexrgb("7dff2a"), 0), (0.92, 0.05, 3, 4.0, hexrgb("ffd62a"), 0),
             (0.28, 0.09, 1, 0.9, hexrgb("ff7a2a"), 1), (0.78, 0.07, 2, 3.3, hexrgb("b45cff"), 1)]
    for y in range(n):
        for x in range(n):
            i = y * n + x
            add = [0.0, 0.0, 0.0]
            for (c0, amp, k, ph, col, vertical) in tubes:
                a, bcoord = ((y + 0.5) / n, (x + 0.5) / n) if vertical else ((x + 0.5) / n, (y + 0.5) / n)
                f = c0 + amp * math.sin(TAU * k * a + ph)
                df = amp * TAU * k * math.cos(TAU * k * a + ph)
                d = abs((bcoord - f + 0.5) % 1.0 - 0.5) * n / math.sqrt(1 + df * df)
                core = math.exp(-(d / 1.2) ** 2)
                tube = math.exp(-(d / 3.0) ** 2)
                halo = math.exp(-d / 10.0) * 0.4
                for ch in range(3):
                    add[ch] += col[ch] * (tube * 0.8 + halo) + core * 0.22
            r[i] += add[0]
            g[i] += add[1]
            b[i] += add[2]
    rng = Rng(1101)
    for _ in range(40):
        glint(img, n, rng.uniform(0, n), rng.uniform(0, n), rng.uniform(3, 6), rng.choice(
            [hexrgb("ff8fd8"), hexrgb("9ff6ff"), hexrgb("fff3a0")]), 0.6)
    return img


def pastel_clouds(n):
    """Puffy cartoon clouds, lit from the upper left with lavender-pink shade, drifting over
    a soft multicolour sky."""
    sky = fbm(n, 2, 3, 121)
    sky2 = fbm(n, 2, 3, 122)
    wisp = fbm(n, 4, 4, 124)
    height = [0.0] * (n * n)
    cov = [0.0] * (n * n)
    rng = Rng(1202)
    for _ in range(8):
        cx, cy = rng.uniform(0, n), rng.uniform(0, n)
        w = rng.uniform(28, 50)
        for k in range(14):
            t = rng.uniform(-1, 1)
            px = cx + t * w
            rr = rng.uniform(9, 20) * (1 - 0.45 * abs(t))
            py = cy - rng.uniform(0, 0.5) * rr - (1 - abs(t)) * 0.3 * w
            x0, x1 = int(px - rr - 2), int(px + rr + 2)
            y0, y1 = int(py - rr - 2), int(py + rr + 2)
            for yy in range(y0, y1 + 1):
                for xx in range(x0, x1 + 1):
                    d = math.hypot(xx + 0.5 - px, yy + 0.5 - py)
                    if d > rr + 1:
                        continue
                    i = (yy % n) * n + (xx % n)
                    h = math.sqrt(max(0.0, rr * rr - d * d))
                    if h > height[i]:
                        height[i] = h
                    c = clamp(rr - d + 0.5)
                    if c > cov[i]:
                        cov[i] = c
    diff, spec = bump(blur(height, n, 1, passes=1), n, 0.5, shininess=10)
    img = blank(n, (0, 0, 0))
    r, g, b = img
    skypal = [hexrgb("9fd0ff"), hexrgb("c7b0ff"), hexrgb("ffb8d8"), hexrgb("ffd2ae"), hexrgb("aef0e0")]
    shade_lo, shade_mid = hexrgb("cdb8ff"), hexrgb("ffd0e6")
    for i in range(n * n):
        c = cyclic_ramp(skypal, 0.7 * sky[i] + 0.35 * sky2[i] + 0.5)
        c = lerp3(c, (1.0, 1.0, 1.0), 0.25 * smoothstep(0.1, 0.5, wisp[i]))
        lit = clamp((diff[i] + 0.2) / 1.3)
        cloud = ramp([(0.0, shade_lo), (0.45, shade_mid), (0.8, (1.0, 0.99, 1.0)), (1.0, (1.0, 1.0, 1.0))], lit)
        m = cov[i]
        c = lerp3(c, cloud, m)
        sp = spec[i] * 0.2 * m
        r[i], g[i], b[i] = c[0] + sp, c[1] + sp, c[2] + sp
    return img


def hex_cells(n, cols, rows):
    """Tileable hexagon pattern: distance to the nearest hex edge (0 at the wall), in cells."""
    out = [0.0] * (n * n)
    for y in range(n):
        for x in range(n):
            fx = (x + 0.5) / n * cols
            fy = (y + 0.5) / n * rows
            best, second = 9.0, 9.0
            ry = int(fy)
            for jj in (ry - 1, ry, ry + 1):
                off = 0.5 * (jj % 2)
                for ii in (int(fx - off) - 1, int(fx - off), int(fx - off) + 1):
                    cx, cy = ii + off + 0.5, jj + 0.5
                    d = math.hypot((fx - cx), (fy - cy) * 1.15)
                    if d < best:
                        best, second = d, best
                    elif d < second:
                        second = d
            out[y * n + x] = second - best
    return out


def honey(n):
    """Runny amber honey over a faint honeycomb, with trapped bubbles and a wet sheen."""
    comb = hex_cells(n, 7, 8)
    w1 = fbm(n, 2, 3, 131)
    w2 = fbm(n, 3, 3, 132)
    img = blank(n, (0, 0, 0))
    r, g, b = img
    height = [0.0] * (n * n)
    stops = [(0.0, hexrgb("c8680a")), (0.45, hexrgb("f29f1a")), (0.8, hexrgb("ffc84a")), (1.0, hexrgb("ffe69a"))]
    for y in range(n):
        v = (y + 0.5) / n
        for x in range(n):
            u = (x + 0.5) / n
            i = y * n + x
            flow = math.sin(TAU * (u + 2 * v) + 4 * w1[i] + 1.5 * w2[i])
            wall = math.exp(-comb[i] / 0.07)
            t = clamp(0.5 + 0.35 * flow + 0.25 * w2[i] - 0.3 * wall)
            c = ramp(stops, t)
            r[i], g[i], b[i] = c
            height[i] = 0.35 * flow + 0.3 * w1[i] + 0.1 * wall
    glossy(img, n, blur(height, n, 1), 14, 0.55, shade=0.3, shininess=40, tint=(1.0, 0.97, 0.85))
    bubble_layer(img, n, Rng(1301), 45, 1.2, 6, (1.0, 0.93, 0.7), rim=0.45, body=0.1)
    return img


def berry_jam(n):
    """Glossy berry jam with soft fruit pieces and golden seeds."""
    f1 = fbm(n, 2, 4, 141)
    f2 = fbm(n, 3, 3, 142)
    pieces = fbm(n, 4, 4, 143)
    img = blank(n, (0, 0, 0))
    r, g, b = img
    height = [0.0] * (n * n)
    jam = [(0.0, hexrgb("a8123f")), (0.5, hexrgb("d81f55")), (1.0, hexrgb("ff5c7c"))]
    for y in range(n):
        v = (y + 0.5) / n
        for x in range(n):
            u = (x + 0.5) / n
            i = y * n + x
            t = clamp(0.5 + 0.8 * f1[i] + 0.2 * math.sin(TAU * (u - 2 * v) + 5 * f2[i]))
            c = ramp(jam, t)
            pc = sample(pieces, n, u + 0.1 * f2[i], v + 0.1 * f1[i])
            piece = smoothstep(0.16, 0.3, pc)
            c = lerp3(c, lerp3(hexrgb("9c1460"), hexrgb("e0307a"), clamp(0.5 - 2.5 * f2[i])), piece * 0.75)
            r[i], g[i], b[i] = c
            height[i] = 0.3 * f1[i] + 0.15 * f2[i] + 0.06 * piece
    glossy(img, n, blur(height, n, 2), 18, 0.65, shade=0.35, shininess=45)
    rng = Rng(1402)
    for _ in range(90):
        cx, cy = rng.uniform(0, n), rng.uniform(0, n)
        ang = rng.uniform(0, TAU)
        ca, sa = math.cos(ang), math.sin(ang)
        ln = rng.uniform(2.8, 4.2)

        def fn(dx, dy, ca=ca, sa=sa, ln=ln):
            rx, ry = (dx * ca + dy * sa) / ln, (-dx * sa + dy * ca) / ln
            # Teardrop: wider at the blunt end.
            wdt = 0.42 + 0.18 * clamp(rx + 0.2)
            d = math.hypot(rx, ry / wdt * 0.55) - 1.0
            a = clamp(0.5 - d * ln * 0.6)
            if a <= 0:
                return None
            lit = clamp(0.5 - 0.5 * (dx + dy) / (ln + 1e-3))
            c = lerp3(hexrgb("b8742a"), hexrgb("ffe39a"), lit)
            return c, a * 0.95
        splat(img, n, cx, cy, 5, fn)
    return img


def unicorn(n):
    """Pastel rainbow marbling with white swirl streaks, sparkles and tiny stars."""
    f1 = fbm(n, 2, 3, 151)
    f2 = fbm(n, 2, 3, 152)
    f3 = fbm(n, 3, 3, 153)
    pal = [hexrgb("ff9fd0"), hexrgb("cf9fff"), hexrgb("95c8ff"), hexrgb("9ff2cc"), hexrgb("fff09a"), hexrgb("ffbf98")]
    img = blank(n, (0, 0, 0))
    r, g, b = img
    height = [0.0] * (n * n)
    for y in range(n):
        v = (y + 0.5) / n
        for x in range(n):
            u = (x + 0.5) / n
            i = y * n + x
            w = sample(f1, n, u + 0.55 * f2[i], v + 0.55 * f3[i])
            t = 1.5 * w + (u + v)
            c = cyclic_ramp(pal, t)
            streak = math.exp(-abs(math.sin(TAU * 3 * t)) / 0.07)
            c = lerp3(c, (1.0, 0.98, 1.0), 0.65 * streak)
            r[i], g[i], b[i] = c
            height[i] = w
    glossy(img, n, height, 40, 0.4, shade=0.2, shininess=30)
    rng = Rng(1501)
    for _ in range(60):
        glint(img, n, rng.uniform(0, n), rng.uniform(0, n), rng.uniform(3, 8),
              rng.choice([(1, 1, 1), (1, 0.9, 0.6), (1, 0.8, 0.95)]), rng.uniform(0.4, 0.9))
    for _ in range(300):
        cx, cy = rng.uniform(0, n), rng.uniform(0, n)
        k = rng.uniform(0.3, 0.8)

        def fn(dx, dy, k=k):
            e = k * math.exp(-(dx * dx + dy * dy) / 0.5)
            return (e, e, e)
        splat(img, n, cx, cy, 2, fn, additive=True)
    return img


def butter(n):
    """Whipped butter: soft golden ridges swept into swirls, with a creamy shine."""
    f1 = fbm(n, 2, 3, 161)
    f2 = fbm(n, 3, 3, 162)
    f3 = fbm(n, 6, 2, 163)
    img = blank(n, (0, 0, 0))
    r, g, b = img
    height = [0.0] * (n * n)
    for y in range(n):
        v = (y + 0.5) / n
        for x in range(n):
            u = (x + 0.5) / n
            i = y * n + x
            sw = math.sin(TAU * (3 * u + v) + 6 * f1[i] + 2.5 * f2[i])
            crest = 1 - abs(sw)
            h = 0.45 * sw + 0.25 * crest * crest + 0.15 * f3[i]
            c = lerp3(hexrgb("ffcf4a"), hexrgb("fff0a8"), clamp(0.5 + 0.7 * h))
            r[i], g[i], b[i] = c
            height[i] = h
    glossy(img, n, blur(height, n, 1), 10, 0.5, shade=0.45, shininess=30, tint=(1.0, 0.98, 0.88),
           shadow=(0.75, 0.45, 0.1))
    return img


def chrome(n):
    """Liquid chrome: molten silver folds with hard bright-dark contrast, a hint of sky blue
    and an oil-film tint, and sharp highlights on the swells."""
    f1 = fbm(n, 2, 3, 171)
    f2 = fbm(n, 2, 3, 172)
    f3 = fbm(n, 3, 3, 173)
    pal = [hexrgb(h) for h in ("ffffff", "dfe6f2", "9aa3bf", "5d5f80", "8e95b4", "e8eef8", "b8d4f0", "7f84a6")]
    img = blank(n, (0, 0, 0))
    r, g, b = img
    height = [0.0] * (n * n)
    for y in range(n):
        v = (y + 0.5) / n
        for x in range(n):
            u = (x + 0.5) / n
            i = y * n + x
            w = sample(f1, n, u + 0.5 * f2[i], v + 0.5 * f3[i])
            t = 1.6 * w + 0.25 * math.sin(TAU * (u - v))
            c = cyclic_ramp(pal, t)
            film = 0.5 + 0.5 * math.sin(TAU * 2 * t + 3 * f3[i])
            c = lerp3(c, lerp3(hexrgb("ffc0ec"), hexrgb("a8f2ff"), film), 0.12)
            r[i], g[i], b[i] = c
            height[i] = w
    glossy(img, n, height, 50, 0.8, shade=0.2, shininess=70)
    return img


def aurora(n):
    """Curtains of green, teal and pink light rippling over a deep blue night with stars."""
    bg = fbm(n, 2, 4, 181)
    streak = fbm(n, 32, 2, 182)
    wob = fbm(n, 2, 3, 183)
    img = from_fn(n, lambda i: lerp3(hexrgb("1c2c6e"), hexrgb("214f78"), clamp(0.5 + 0.8 * bg[i])))
    rng = Rng(1801)
    star_field(img, n, rng, 300, 0.7, [(1, 1, 1), (0.8, 0.95, 1)], big=5)
    r, g, b = img
    curtains = [(0.30, 0.07, 1, 0.4, 1.0), (0.64, 0.06, 2, 2.1, 0.85), (0.95, 0.05, 1, 4.2, 0.7)]
    for y in range(n):
        v = (y + 0.5) / n
        for x in range(n):
            u = (x + 0.5) / n
            i = y * n + x
            light = [0.0, 0.0, 0.0]
            for ci, (c0, amp, k, ph, s) in enumerate(curtains):
                line = c0 + amp * math.sin(TAU * k * u + ph) + 0.06 * wob[i]
                d = (line - v + 0.1) % 1.0 - 0.1  # height above the curtain's lower edge
                if d >= 0:
                    e = math.exp(-d / 0.22) * (0.5 + 0.5 * math.exp(-d / 0.03))
                else:
                    e = math.exp(d / 0.012)
                rays = 0.3 + 0.7 * clamp(0.5 + 2.2 * sample(streak, n, u + 0.01 * ci, 0.02 * math.sin(TAU * v) + 0.3 * ci))
                col = lerp3(hexrgb("5cff7a"), hexrgb("30e6c0"), clamp((d - 0.02) * 12))
                col = lerp3(col, hexrgb("a66bff"), clamp((d - 0.07) * 6))
                col = lerp3(col, hexrgb("ff6ac8"), clamp((d - 0.18) * 5))
                e *= s * rays
                for ch in range(3):
                    light[ch] += col[ch] * e
            r[i] += light[0] * 0.85
            g[i] += light[1] * 0.85
            b[i] += light[2] * 0.85
    return img


def rainbow(n):
    """Glossy rainbow ribbons swirled across the tile, with bright white sparkles."""
    f1 = fbm(n, 2, 3, 191)
    f2 = fbm(n, 2, 3, 192)
    pal = [hexrgb(h) for h in ("ff4a5e", "ff9a3a", "ffe23a", "5fe05a", "37c8ff", "5a6bff", "b05aff", "ff5ab8")]
    img = blank(n, (0, 0, 0))
    r, g, b = img
    height = [0.0] * (n * n)
    for y in range(n):
        v = (y + 0.5) / n
        for x in range(n):
            u = (x + 0.5) / n
            i = y * n + x
            t = (u + v) + 0.4 * sample(f1, n, u + 0.3 * f2[i], v)
            c = cyclic_ramp(pal, t)
            band = (t * 8) % 1.0
            ridge = math.sin(math.pi * band)
            k = 0.9 + 0.1 * ridge
            r[i], g[i], b[i] = c[0] * k, c[1] * k, c[2] * k
            height[i] = 0.04 * ridge + 0.4 * f2[i]
    glossy(img, n, blur(height, n, 1), 30, 0.5, shade=0.25, shininess=30)
    rng = Rng(1901)
    for _ in range(40):
        glint(img, n, rng.uniform(0, n), rng.uniform(0, n), rng.uniform(3, 8), (1, 1, 1), rng.uniform(0.4, 0.9))
    return img


def fluffy_foam(n):
    """Packed foam: pastel bubbles of mixed sizes with bright white walls, a highlight each
    and a faint lilac shade on the far side, tiny bubbles crowding the walls."""
    pal = [hexrgb("ffadd4"), hexrgb("c4b0ff"), hexrgb("9fead2"), hexrgb("ffe08f"), hexrgb("a9d4ff"), hexrgb("ffc0a0")]
    big = worley(n, 10, 202, jitter=0.9, offsets=True)
    small = worley(n, 24, 203, jitter=0.9, offsets=True)
    img = blank(n, (0, 0, 0))
    r, g, b = img
    height = [0.0] * (n * n)
    for i in range(n * n):
        f1, f2, cid, ox, oy = big[0][i], big[1][i], big[2][i], big[3][i], big[4][i]
        inner = lerp3(pal[hash_pick(cid, len(pal))], (1.0, 1.0, 1.0), 0.2 + 0.5 * clamp(f1 - 0.2))
        e = f2 - f1
        # (ox, oy) points from the pixel to the bubble centre: the highlight sits up-left.
        sx, sy = ox - 0.22, oy - 0.22
        spot = math.exp(-(sx * sx + sy * sy) / 0.008)
        far = clamp(-(ox + oy) * 1.4)
        c = lerp3(inner, hexrgb("cfc4f0"), 0.35 * far)
        c = lerp3(c, (1.0, 1.0, 1.0), clamp(math.exp(-e / 0.05) + 0.9 * spot))
        s1, s2, scid = small[0][i], small[1][i], small[2][i]
        wallzone = smoothstep(0.25, 0.06, e)
        tiny = smoothstep(0.45, 0.3, s1) * wallzone
        tc = lerp3(pal[hash_pick(scid + 5, len(pal))], (1.0, 1.0, 1.0), 0.3)
        tsx, tsy = small[3][i] - 0.15, small[4][i] - 0.15
        tc = lerp3(tc, (1.0, 1.0, 1.0), clamp(math.exp(-(tsx * tsx + tsy * tsy) / 0.01)))
        c = lerp3(c, tc, tiny)
        r[i], g[i], b[i] = c
        height[i] = 0.25 * math.sqrt(max(0.0, 1 - (f1 / 0.75) ** 2)) + 0.08 * tiny
    glossy(img, n, blur(height, n, 1), 20, 0.35, shade=0.25, shininess=25, shadow=(0.85, 0.8, 0.95))
    return img


def crystal(n):
    """Faceted crystal: each facet a clear aqua, lilac, pink or mint, deepening in colour
    where it turns from the light, with bright edges, finer sub-facets and glints."""
    f1, f2, ids = worley(n, 6, 211)
    g1, g2, gids = worley(n, 14, 212)
    hues = [0.52, 0.56, 0.74, 0.80, 0.90, 0.95, 0.45]
    img = blank(n, (0, 0, 0))
    r, g, b = img
    for y in range(n):
        v = (y + 0.5) / n
        for x in range(n):
            u = (x + 0.5) / n
            i = y * n + x
            cid = ids[i]
            h = hues[hash_pick(cid, len(hues))] + 0.03 * (rand01(gids[i], 5) - 0.5)
            # Whole-number directions keep the facet shading periodic across the tile edge.
            ca, sa = DIRS[hash_pick(cid + 11, len(DIRS))]
            lin = 0.5 + 0.5 * math.sin(TAU * (ca * u + sa * v) * 2 + TAU * rand01(cid, 4))
            k = clamp((0.35 + 0.55 * rand01(cid, 2)) * (0.85 + 0.2 * rand01(gids[i], 9)) + 0.3 * lin - 0.1)
            c = hsv(h, 0.25 + 0.45 * (1 - k), 0.72 + 0.28 * k)
            c = lerp3(c, (1.0, 1.0, 1.0), 0.4 * lin ** 6)
            edge = math.exp(-(f2[i] - f1[i]) / 0.03)
            subedge = math.exp(-(g2[i] - g1[i]) / 0.035) * 0.35
            streak = 0.25 * math.exp(-abs(math.sin(TAU * 4 * (sa * u - ca * v))) / 0.04)
            c = lerp3(c, (1.0, 1.0, 1.0), clamp(edge + subedge + streak))
            r[i], g[i], b[i] = c
    rng = Rng(2101)
    for _ in range(35):
        glint(img, n, rng.uniform(0, n), rng.uniform(0, n), rng.uniform(4, 10), (1, 1, 1), rng.uniform(0.5, 1.0))
    return img


DIRS = [(1, 0), (0, 1), (1, 1), (1, -1), (2, 1), (1, 2), (2, -1), (1, -2)]


def hash_pick(k, m):
    return int(rand01(k, 1) * m) % m


def slime_ooze(n):
    """Toxic-green ooze: lime swirls, deeper streams and big shiny bubbles."""
    f1 = fbm(n, 2, 3, 221)
    f2 = fbm(n, 3, 3, 222)
    img = blank(n, (0, 0, 0))
    r, g, b = img
    height = [0.0] * (n * n)
    stops = [(0.0, hexrgb("3f9a12")), (0.45, hexrgb("6fd91c")), (0.8, hexrgb("b4ff3a")), (1.0, hexrgb("e6ff8a"))]
    for y in range(n):
        v = (y + 0.5) / n
        for x in range(n):
            u = (x + 0.5) / n
            i = y * n + x
            sw = math.sin(TAU * (u - 2 * v) + 6 * f1[i] + 2 * f2[i])
            t = clamp(0.55 + 0.35 * sw + 0.3 * f2[i])
            c = ramp(stops, t)
            r[i], g[i], b[i] = c
            height[i] = 0.4 * sw + 0.4 * f1[i]
    glossy(img, n, blur(height, n, 1), 12, 0.6, shade=0.35, shininess=40, tint=(0.95, 1.0, 0.9))
    bubble_layer(img, n, Rng(2201), 40, 2, 14, (0.9, 1.0, 0.75), rim=0.5, body=0.1)
    return img


def cosmic_dust(n):
    """Dusty rose-violet nebula veiled in stardust, warmer and lighter than the galaxy."""
    q = fbm(n, 2, 5, 231)
    s = fbm(n, 2, 5, 232)
    neb = fbm(n, 3, 6, 233)
    dust = fbm(n, 16, 3, 234)
    pal = [(0.0, hexrgb("4a2c7a")), (0.35, hexrgb("7a3f99")), (0.6, hexrgb("d46aa6")), (0.82, hexrgb("ffa890")),
           (1.0, hexrgb("ffe2c4"))]
    img = blank(n, (0, 0, 0))
    r, g, b = img
    for y in range(n):
        v = (y + 0.5) / n
        for x in range(n):
            u = (x + 0.5) / n
            i = y * n + x
            a = sample(neb, n, u + 0.4 * q[i], v + 0.4 * s[i])
            c = ramp(pal, clamp(0.5 + 0.9 * a))
            c = lerp3(c, hexrgb("5fb3c9"), 0.35 * clamp(-q[i] * 2.0))
            d = max(0.0, dust[i]) * 0.35
            r[i], g[i], b[i] = c[0] + d, c[1] + d * 0.9, c[2] + d
    rng = Rng(2301)
    for _ in range(2600):
        cx, cy = rng.uniform(0, n), rng.uniform(0, n)
        k = 0.12 + 0.45 * rng.next() ** 2
        tint = rng.choice([(1, 0.9, 0.8), (1, 1, 1), (0.9, 0.9, 1)])

        def fn(dx, dy, k=k, tint=tint):
            e = k * math.exp(-(dx * dx + dy * dy) / 0.35)
            return (tint[0] * e, tint[1] * e, tint[2] * e)
        splat(img, n, cx, cy, 2, fn, additive=True)
    star_field(img, n, rng, 120, 0.9, [(1, 1, 1), (1, 0.9, 0.8)], big=8)
    return img


def peach(n):
    """Peach sorbet: blushing pink to apricot with creamy ribbons and a soft fuzz."""
    f1 = fbm(n, 2, 4, 241)
    f2 = fbm(n, 2, 3, 242)
    fuzz = fbm(n, 64, 2, 243)
    stops = [(0.0, hexrgb("ff7a78")), (0.4, hexrgb("ff9c6c")), (0.75, hexrgb("ffbf78")), (1.0, hexrgb("ffdfa6"))]
    img = blank(n, (0, 0, 0))
    r, g, b = img
    height = [0.0] * (n * n)
    for y in range(n):
        v = (y + 0.5) / n
        for x in range(n):
            u = (x + 0.5) / n
            i = y * n + x
            c = ramp(stops, clamp(0.5 + 0.8 * f1[i]))
            rib = math.exp(-(math.sin(TAU * (u + v) * 2 + 5 * f2[i]) / 0.35) ** 2)
            c = lerp3(c, hexrgb("fff0e2"), 0.6 * rib)
            fz = 0.05 * fuzz[i]
            r[i], g[i], b[i] = c[0] + fz, c[1] + fz, c[2] + fz
            height[i] = 0.3 * f1[i] + 0.15 * rib
    glossy(img, n, blur(height, n, 1), 16, 0.4, shade=0.3, shininess=35)
    return img


def grape_jelly(n):
    """Clear purple jelly: violet depths, light bent into bright wobbly threads, bubbles."""
    f1 = fbm(n, 2, 4, 251)
    f2 = fbm(n, 2, 3, 252)
    l1 = fbm(n, 3, 3, 253)
    l2 = fbm(n, 5, 3, 254)
    stops = [(0.0, hexrgb("5e1c90")), (0.45, hexrgb("8230bc")), (0.8, hexrgb("ab5ce2")), (1.0, hexrgb("dba8ff"))]
    img = blank(n, (0, 0, 0))
    r, g, b = img
    height = [0.0] * (n * n)
    for y in range(n):
        v = (y + 0.5) / n
        for x in range(n):
            u = (x + 0.5) / n
            i = y * n + x
            c = ramp(stops, clamp(0.5 + 0.85 * f1[i]))
            a = sample(l1, n, u + 0.1 * f2[i], v - 0.1 * f1[i])
            bb = sample(l2, n, u - 0.08 * f1[i], v + 0.08 * f2[i])
            line = math.exp(-abs(a) / 0.025) + 0.6 * math.exp(-abs(bb) / 0.02)
            c = lerp3(c, hexrgb("f2d0ff"), clamp(0.65 * line))
            r[i], g[i], b[i] = c
            height[i] = 0.5 * f1[i] + 0.2 * f2[i]
    glossy(img, n, blur(height, n, 1), 20, 0.6, shade=0.3, shininess=45)
    bubble_layer(img, n, Rng(2501), 35, 1.5, 9, (0.95, 0.85, 1.0), rim=0.5, body=0.08)
    return img


def cotton_candy(n):
    """Spun sugar: pink and baby-blue clouds of fine curled fibres."""
    area = fbm(n, 2, 3, 261)
    wx = fbm(n, 2, 3, 262)
    wy = fbm(n, 2, 3, 263)
    fib = fbm(n, 8, 3, 264)
    fib2 = fbm(n, 6, 3, 265)
    img = blank(n, (0, 0, 0))
    r, g, b = img
    height = [0.0] * (n * n)
    for y in range(n):
        v = (y + 0.5) / n
        for x in range(n):
            u = (x + 0.5) / n
            i = y * n + x
            c = lerp3(hexrgb("ffa8d6"), hexrgb("9fd8ff"), smoothstep(-0.25, 0.25, area[i]))
            c = lerp3(c, hexrgb("d8b8ff"), 0.5 * math.exp(-(area[i] / 0.08) ** 2))
            # Fibres: the same noise stretched five to one and curled by a slow warp.
            a = sample(fib, n, u + 0.25 * wx[i], 5 * (v + 0.25 * wy[i]))
            bb = sample(fib2, n, 4 * (u + 0.25 * wy[i]), v + 0.25 * wx[i])
            f = math.exp(-abs(a) / 0.05) + 0.7 * math.exp(-abs(bb) / 0.04)
            c = lerp3(c, (1.0, 0.97, 1.0), clamp(0.55 * f))
            r[i], g[i], b[i] = c
            height[i] = 0.4 * area[i] + 0.03 * f
    glossy(img, n, blur(height, n, 1), 20, 0.25, shade=0.2, shininess=20)
    return img


def sprinkles(n):
    """Pink frosting scattered with rainbow sprinkles, each a rounded rod with a shine."""
    f1 = fbm(n, 2, 4, 271)
    f2 = fbm(n, 3, 3, 272)
    img = blank(n, (0, 0, 0))
    r, g, b = img
    height = [0.0] * (n * n)
    for y in range(n):
        v = (y + 0.5) / n
        for x in range(n):
            u = (x + 0.5) / n
            i = y * n + x
            sw = math.sin(TAU * (u + 2 * v) + 5 * f1[i])
            c = lerp3(hexrgb("ffb0cf"), hexrgb("ffe4ef"), smoothstep(-0.6, 0.8, sw + 0.4 * f2[i]))
            r[i], g[i], b[i] = c
            height[i] = 0.3 * sw + 0.3 * f2[i]
    glossy(img, n, blur(height, n, 1), 10, 0.35, shade=0.3, shininess=30, shadow=(0.9, 0.45, 0.65))
    cols = [hexrgb(h) for h in ("ff3f74", "ffd23a", "38bfff", "6fe06a", "b06bff", "ff9a3a", "fffaf4")]
    rng = Rng(2701)
    for _ in range(200):
        cx, cy = rng.uniform(0, n), rng.uniform(0, n)
        ang = rng.uniform(0, math.pi)
        half = rng.uniform(2.5, 4.5)
        wdt = rng.uniform(2.0, 2.5)
        col = rng.choice(cols)
        ax, ay = math.cos(ang) * half, math.sin(ang) * half
        # Shade the rod across its width: lit on the side facing the upper left.
        nxl, nyl = -math.sin(ang), math.cos(ang)
        if nxl + nyl > 0:
            nxl, nyl = -nxl, -nyl

        def shadow_fn(dx, dy, ax=ax, ay=ay, wdt=wdt):
            d = sd_segment(dx - 1.2, dy - 1.5, -ax, -ay, ax, ay) - wdt
            a = clamp(0.5 - d / 1.8) * 0.25
            return ((0.55, 0.2, 0.35), a) if a > 0 else None

        def fn(dx, dy, ax=ax, ay=ay, wdt=wdt, col=col, nxl=nxl, nyl=nyl):
            d = sd_segment(dx, dy, -ax, -ay, ax, ay) - wdt
            a = clamp(0.5 - d)
            if a <= 0:
                return None
            side = clamp((dx * nxl + dy * nyl) / wdt, -1, 1)
            k = 0.82 + 0.3 * max(side, 0.0) - 0.12 * max(-side, 0.0)
            shine = 0.55 * math.exp(-((side - 0.45) / 0.25) ** 2)
            return (col[0] * k + shine, col[1] * k + shine, col[2] * k + shine), a
        splat(img, n, cx + 1.2, cy + 1.5, half + wdt + 3, shadow_fn)
        splat(img, n, cx, cy, half + wdt + 2, fn)
    return img


def lemonade(n):
    """Fizzy lemonade: pale lemon with rising bubbles and floating lemon wheels."""
    f1 = fbm(n, 2, 4, 281)
    img = from_fn(n, lambda i: lerp3(hexrgb("fff07a"), hexrgb("fffbd0"), clamp(0.5 + 0.8 * f1[i])))
    glossy(img, n, blur(f1, n, 2), 20, 0.3, shade=0.2, shininess=30, shadow=(0.95, 0.8, 0.2))
    rng = Rng(2801)
    rind, pith, flesh, flesh_hi = hexrgb("f5c800"), hexrgb("fffbe6"), hexrgb("ffe45c"), hexrgb("fff3a8")
    for _ in range(6):
        cx, cy = rng.uniform(0, n), rng.uniform(0, n)
        rr = rng.uniform(20, 30)
        segs = 9 + int(rng.next() * 3)
        rot = rng.uniform(0, TAU)

        def fn(dx, dy, rr=rr, segs=segs, rot=rot):
            d = math.hypot(dx, dy)
            a = clamp(rr + 0.5 - d)
            if a <= 0:
                return None
            t = d / rr
            if t > 0.9:
                c = lerp3(rind, hexrgb("e0b000"), clamp((t - 0.9) * 10))
            elif t > 0.8:
                c = pith
            else:
                ang = (math.atan2(dy, dx) + rot) % (TAU / segs)
                wall = min(ang, TAU / segs - ang) * d  # distance to a segment wall in pixels
                c = lerp3(flesh, flesh_hi, 0.5 + 0.5 * math.sin(d * 1.3 + ang * 9))
                c = lerp3(pith, c, smoothstep(0.6, 1.6, wall) * smoothstep(0.06, 0.16, t) * smoothstep(0.8, 0.74, t))
            sx, sy = dx + 0.35 * rr, dy + 0.4 * rr
            spot = 0.35 * math.exp(-(sx * sx + sy * sy) / (0.03 * rr * rr))
            return (c[0] + spot, c[1] + spot, c[2] + spot), a
        splat(img, n, cx, cy, rr + 2, fn)
    bubble_layer(img, n, rng, 120, 1.0, 6, (1.0, 1.0, 0.9), rim=0.6, body=0.08)
    return img


TEXTURES = {
    "Glitter": glitter,
    "Marble": marble,
    "Galaxy": galaxy,
    "CandyStripes": candy_stripes,
    "HolographicSwirl": holographic_swirl,
    "LavaLamp": lava_lamp,
    "Ocean": ocean,
    "Bubblegum": bubblegum,
    "MintChip": mint_chip,
    "Neon": neon,
    "PastelClouds": pastel_clouds,
    "Honey": honey,
    "BerryJam": berry_jam,
    "Unicorn": unicorn,
    "Butter": butter,
    "Chrome": chrome,
    "Aurora": aurora,
    "Rainbow": rainbow,
    "FluffyFoam": fluffy_foam,
    "Crystal": crystal,
    "SlimeOoze": slime_ooze,
    "CosmicDust": cosmic_dust,
    "Peach": peach,
    "GrapeJelly": grape_jelly,
    "CottonCandy": cotton_candy,
    "Sprinkles": sprinkles,
    "Lemonade": lemonade,
}


def write_readme():
    lines = [
        "# Level slime textures",
        "",
        "Main textures for the lattice slimes of the level scene. A level's material names one of",
        "them (by file name without extension) and the scene loads it from `DefaultTextures/`.",
        "",
        "Written by `tools/gen_level_textures.py` (this list too; do not edit by hand). Every",
        "texture is %dx%d RGB and tiles seamlessly. None has near-black areas: the brightest" % (N, N),
        "channel of every pixel is at least %d%% (the generator refuses darker output), because" % int(MIN_PEAK * 100),
        "the re-hue toward a level's tint keeps each pixel's brightness. Each carries fine detail",
        "for the refraction to bend and a baked gloss.",
        "",
        "| File | Look |",
        "|---|---|",
    ]
    for name, fn in TEXTURES.items():
        lines.append("| %s.png | %s |" % (name, " ".join(fn.__doc__.split())))
    lines += [
        "",
        "Other files here: `LatticeSwirl.png` (the lattice test scene's texture, from",
        "`tools/gen_lattice_assets.py`).",
        "",
        "Regenerate: `python3 tools/gen_level_textures.py [Name ...]` (about 10 s on four cores).",
        "",
    ]
    with open(os.path.join(OUT, "README.md"), "w") as f:
        f.write("\n".join(lines))


def build(name):
    img = TEXTURES[name](N)
    data, lowest = finish(img, N)
    write_png(os.path.join(OUT, name + ".png"), N, N, data, 3)
    return name, lowest


def main(argv):
    names = argv or list(TEXTURES)
    unknown = [nm for nm in names if nm not in TEXTURES]
    if unknown:
        sys.exit("unknown texture(s): " + ", ".join(unknown))
    os.makedirs(OUT, exist_ok=True)
    with Pool(4) as pool:
        results = pool.map(build, names)
    write_readme()
    dark = [(nm, lo) for nm, lo in results if lo < MIN_PEAK]
    for nm, lo in results:
        print("%-18s darkest peak %.2f" % (nm, lo))
    if dark:
        sys.exit("too dark: " + ", ".join("%s (%.2f)" % d for d in dark))


if __name__ == "__main__":
    main(sys.argv[1:])
