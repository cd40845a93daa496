#!/usr/bin/env python3
"""Writes the slime maker's pictures under assets/Maker/: the white base textures with
their materials and preview blobs, the colour and gradient choices, the item sprites
(0..23 and the mini items 110..119), the coin and the collection cup sprites, and
Catalogue.json listing every value a catalogue record needs.

Deterministic and pure standard library; pictures are drawn in parallel (at most four
processes) and each one only from fixed seeds. Usage: python3 tools/gen_maker_content.py
"""
import json
import math
import multiprocessing
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_jelly_looks as J  # noqa: E402
import maker_items  # noqa: E402
import pictlib as P  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "Maker"))
N = 256  # texture tile side

# ---------------------------------------------------------------------------------------
# Tileable base textures (light, so that the maker's colour tints them)


class Tex:
    def __init__(self, n=N, base=(1.0, 1.0, 1.0)):
        self.n = n
        self.r = [base[0]] * (n * n)
        self.g = [base[1]] * (n * n)
        self.b = [base[2]] * (n * n)

    def put(self, i, c, a=1.0):
        k = 1.0 - a
        self.r[i] = c[0] * a + self.r[i] * k
        self.g[i] = c[1] * a + self.g[i] * k
        self.b[i] = c[2] * a + self.b[i] * k

    def stamp(self, cx, cy, rad, fn):
        """fn(dx, dy) -> (colour, alpha) or None around (cx, cy), wrapping at the edges so
        the tile stays seamless."""
        n = self.n
        for y in range(int(math.floor(cy - rad)), int(math.ceil(cy + rad)) + 1):
            dy = y + 0.5 - cy
            yy = (y % n) * n
            for x in range(int(math.floor(cx - rad)), int(math.ceil(cx + rad)) + 1):
                res = fn(x + 0.5 - cx, dy)
                if res is not None and res[1] > 0:
                    self.put(yy + x % n, res[0], min(1.0, res[1]))

    def emboss(self, height, strength, light=(-0.6, -0.8)):
        """Lights the texture as if height were a relief, light from the top left."""
        n = self.n
        for y in range(n):
            for x in range(n):
                i = y * n + x
                gx = height[y * n + (x + 1) % n] - height[y * n + (x - 1) % n]
                gy = height[((y + 1) % n) * n + x] - height[((y - 1) % n) * n + x]
                s = 1.0 + strength * (gx * light[0] + gy * light[1])
                if s < 1:
                    self.r[i] *= s
                    self.g[i] *= s
                    self.b[i] *= s
                else:
                    k = min(1.0, s - 1.0)
                    self.r[i] += (1 - self.r[i]) * k
                    self.g[i] += (1 - self.g[i]) * k
                    self.b[i] += (1 - self.b[i]) * k

    def sample(self, x, y):
        n = self.n
        x -= 0.5
        y -= 0.5
        ix, iy = int(math.floor(x)), int(math.floor(y))
        tx, ty = x - ix, y - iy
        x0, x1 = ix % n, (ix + 1) % n
        y0, y1 = (iy % n) * n, ((iy + 1) % n) * n
        out = []
        for ch in (self.r, self.g, self.b):
            a = ch[y0 + x0] + (ch[y0 + x1] - ch[y0 + x0]) * tx
            b = ch[y1 + x0] + (ch[y1 + x1] - ch[y1 + x0]) * tx
            out.append(a + (b - a) * ty)
        return out

    def save(self, path):
        n = self.n
        buf = bytearray(n * n * 4)
        for i in range(n * n):
            buf[i * 4] = int(P.clamp(self.r[i]) * 255 + 0.5)
            buf[i * 4 + 1] = int(P.clamp(self.g[i]) * 255 + 0.5)
            buf[i * 4 + 2] = int(P.clamp(self.b[i]) * 255 + 0.5)
            buf[i * 4 + 3] = 255
        P.write_png(path, n, n, buf)


def normalise(f):
    lo, hi = min(f), max(f)
    s = 1.0 / ((hi - lo) or 1.0)
    return [(v - lo) * s for v in f]


def blur_x(f, n, radius):
    """Horizontal wrap-around box blur (twice, close to a Gaussian)."""
    for _ in range(2):
        out = [0.0] * (n * n)
        w = 2 * radius + 1
        for y in range(n):
            row = f[y * n:(y + 1) * n]
            acc = sum(row[(k) % n] for k in range(-radius, radius + 1))
            for x in range(n):
                out[y * n + x] = acc / w
                acc += row[(x + radius + 1) % n] - row[(x - radius) % n]
        f = out
    return f


def tex_marble():
    t = Tex(base=(0.975, 0.97, 0.965))
    warp = P.perlin_field(N, 2, 11, octaves=4, gain=0.45)
    warp2 = P.perlin_field(N, 3, 12, octaves=3, gain=0.45)
    cloud = P.perlin_field(N, 4, 13, octaves=4)
    vein = (0.55, 0.58, 0.66)
    gold = (0.80, 0.72, 0.58)
    for y in range(N):
        for x in range(N):
            i = y * N + x
            u, v = x / N, y / N
            s1 = math.sin(2 * math.pi * (u + v) + 4.5 * warp[i])
            s2 = math.sin(2 * math.pi * (2 * u - v) + 6.0 * warp2[i])
            main = (1.0 - abs(s1)) ** 9
            thin = (1.0 - abs(s2)) ** 50
            shade = 0.035 * cloud[i]
            t.r[i] += shade
            t.g[i] += shade
            t.b[i] += shade
            t.put(i, vein, 0.5 * main)
            t.put(i, gold, 0.45 * thin)
            t.put(i, vein, 0.25 * (1.0 - abs(s1)) ** 2.5)
    return t


def tex_glitter():
    t = Tex(base=(0.86, 0.86, 0.9))
    grain = P.perlin_field(N, 32, 21, octaves=2)
    soft = P.perlin_field(N, 4, 22, octaves=3)
    for i in range(N * N):
        v = 0.05 * grain[i] + 0.06 * soft[i]
        t.r[i] += v
        t.g[i] += v
        t.b[i] += v
    cell = 4
    tints = [(1, 1, 1), (1, 0.93, 0.98), (0.93, 0.97, 1), (1, 0.98, 0.9), (0.95, 1, 0.97)]
    for cj in range(N // cell):
        for ci in range(N // cell):
            h = P.hash01(ci, cj, 23)
            cx = ci * cell + 0.8 + 2.4 * P.hash01(ci, cj, 24)
            cy = cj * cell + 0.8 + 2.4 * P.hash01(ci, cj, 25)
            rad = 0.7 + 1.0 * P.hash01(ci, cj, 26)
            lum = 0.55 + 0.75 * h
            tint = tints[int(P.hash01(ci, cj, 27) * len(tints))]
            col = tuple(min(1.0, c * lum) if lum < 1 else c + (1 - c) * (lum - 1) for c in tint)
            ang = P.hash01(ci, cj, 28) * math.pi

            def fleck(dx, dy, rad=rad, col=col, ang=ang):
                # a tiny hexagonal flake: max of three rotated slab distances
                d = max(abs(dx * math.cos(ang + k * math.pi / 3) + dy * math.sin(ang + k * math.pi / 3))
                        for k in range(3)) - rad
                c = P.cover(d * 1.5)
                return (col, c) if c > 0 else None
            t.stamp(cx, cy, rad + 1.5, fleck)
    rnd = random.Random(29)
    for _ in range(22):
        x, y, s = rnd.random() * N, rnd.random() * N, 5 + rnd.random() * 7
        t.stamp(x, y, s + 1, sparkle_fn(s, (1, 1, 1)))
    return t


def sparkle_fn(size, col, thin=0.14, alpha=1.0):
    def f(dx, dy):
        ax, ay = abs(dx) / size, abs(dy) / size
        arm = max(0.0, 1.0 - (ax / thin + ay)) if ax < thin else 0.0
        arm2 = max(0.0, 1.0 - (ay / thin + ax)) if ay < thin else 0.0
        glow = max(0.0, 1.0 - math.hypot(ax, ay) / 0.4) ** 2 * 0.7
        v = max(arm, arm2, glow)
        return (col, alpha * min(1.0, v * 1.7)) if v > 0 else None
    return f


def tex_clear():
    t = Tex(base=(0.84, 0.9, 0.95))
    w1 = P.worley_field(N, 6, 31)
    w2 = P.worley_field(N, 10, 32)
    warp = P.perlin_field(N, 3, 33, octaves=3)
    e1 = [b - a for a, b, _ in w1]
    e2 = [b - a for a, b, _ in w2]
    for y in range(N):
        for x in range(N):
            i = y * N + x
            wx = x + 10 * warp[i]
            wy = y + 10 * warp[(i + 97) % (N * N)]
            c1 = 1.0 - P.smoothstep(0.0, 0.16, P.sample_wrap(e1, N, wx, wy))
            c2 = 1.0 - P.smoothstep(0.0, 0.12, P.sample_wrap(e2, N, wx * 1.0 + 5, wy))
            glow = 0.55 * c1 ** 1.5 + 0.35 * c2 ** 2
            depth = 0.04 * warp[i]
            t.r[i] += depth
            t.g[i] += depth
            t.b[i] += depth
            t.put(i, (1.0, 1.0, 1.0), min(1.0, glow))
    return t


def tex_pearl():
    t = Tex(base=(0.96, 0.94, 0.93))
    h = P.perlin_field(N, 2, 41, octaves=4)
    h2 = P.perlin_field(N, 3, 42, octaves=3)
    grain = P.perlin_field(N, 64, 43, octaves=1)
    palette = [(1.0, 0.88, 0.93), (0.9, 0.89, 1.0), (0.88, 0.99, 0.96), (1.0, 0.97, 0.86)]
    for y in range(N):
        for x in range(N):
            i = y * N + x
            p = (h[i] * 1.6 + 1.0) * 2.0 % 4.0
            k = int(p)
            f = p - k
            f = f * f * (3 - 2 * f)
            c = P.mix3(palette[k % 4], palette[(k + 1) % 4], f)
            lust = 0.5 + 0.5 * math.sin(2 * math.pi * (x / N * 2 + y / N) + 6 * h2[i])
            t.put(i, c, 0.9)
            t.put(i, (1, 1, 1), 0.7 * lust ** 3)
            t.put(i, (0.8, 0.78, 0.86), 0.18 * (1 - lust) ** 2)
            v = 0.02 * grain[i]
            t.r[i] += v
            t.g[i] += v
            t.b[i] += v
    return t


def tex_cloud():
    t = Tex(base=(0.80, 0.86, 0.95))
    f = P.perlin_field(N, 3, 51, octaves=6, gain=0.52)
    billow = P.perlin_field(N, 6, 52, octaves=3)
    dens = normalise([0.75 * a + 0.35 * abs(b) for a, b in zip(f, billow)])
    for i in range(N * N):
        d = P.smoothstep(0.3, 0.75, dens[i])
        t.put(i, (1.0, 1.0, 1.0), d)
    t.emboss(dens, 2.2)
    return t


def tex_metallic():
    t = Tex(base=(0.8, 0.81, 0.84))
    streak = blur_x(P.perlin_field(N, 64, 61, octaves=2), N, 10)
    streak = normalise(streak)
    band = P.perlin_field(N, 2, 62, octaves=3)
    fine = P.perlin_field(N, 128, 63, octaves=1)
    for y in range(N):
        for x in range(N):
            i = y * N + x
            b = 0.5 + 0.5 * math.sin(2 * math.pi * (y / N * 2) + 3.2 * band[i])
            v = 0.72 + 0.24 * b ** 1.5 + 0.12 * (streak[i] - 0.5) + 0.03 * fine[i]
            sheen = max(0.0, b - 0.75) * 1.2
            t.r[i] = v * 0.98 + sheen * 0.2
            t.g[i] = v * 0.99 + sheen * 0.2
            t.b[i] = v * 1.03 + sheen * 0.2
    return t


def tex_holographic():
    t = Tex()
    warp = P.perlin_field(N, 2, 71, octaves=4)
    fine = P.perlin_field(N, 8, 72, octaves=2)
    for y in range(N):
        for x in range(N):
            i = y * N + x
            hue = (x + y) / N + 0.9 * warp[i] + 0.08 * fine[i]
            c = P.hsv(hue, 0.3, 1.0)
            shine = 0.5 + 0.5 * math.sin(2 * math.pi * ((x - y) / N * 3) + 5 * warp[i])
            t.put(i, c, 1.0)
            t.put(i, (1, 1, 1), 0.55 * shine ** 6)
            t.put(i, (0.75, 0.75, 0.9), 0.10 * (1 - shine))
    rnd = random.Random(73)
    for _ in range(14):
        x, y, s = rnd.random() * N, rnd.random() * N, 4 + rnd.random() * 6
        t.stamp(x, y, s + 1, sparkle_fn(s, (1, 1, 1), alpha=0.9))
    return t


def tex_crackle():
    t = Tex(base=(0.96, 0.955, 0.94))
    big = P.worley_field(N, 5, 81, jitter=0.95)
    small = P.worley_field(N, 11, 82, jitter=0.95)
    warp = P.perlin_field(N, 4, 83, octaves=3)
    eb = [b - a for a, b, _ in big]
    es = [b - a for a, b, _ in small]
    height = [0.0] * (N * N)
    for y in range(N):
        for x in range(N):
            i = y * N + x
            wx, wy = x + 6 * warp[i], y + 6 * warp[(i + 131) % (N * N)]
            db = P.sample_wrap(eb, N, wx, wy) * N / 5  # pixels to the crack
            ds = P.sample_wrap(es, N, wx, wy) * N / 11
            cid = big[i][2]
            tone = 0.03 * (P.hash01(cid, 0, 84) - 0.5)
            t.r[i] += tone
            t.g[i] += tone
            t.b[i] += tone
            height[i] = min(1.0, db / 9.0) * 0.8 + min(1.0, ds / 6.0) * 0.2
            t.put(i, (0.42, 0.41, 0.44), P.cover((db - 1.1) * 1.0) * 0.9)
            t.put(i, (0.6, 0.59, 0.62), P.cover((ds - 0.55) * 1.2) * 0.45)
    t.emboss(height, 0.6)
    return t


def tex_butter():
    t = Tex(base=(1.0, 0.95, 0.76))
    warp = P.perlin_field(N, 2, 91, octaves=3)
    hgt = [0.0] * (N * N)
    for y in range(N):
        for x in range(N):
            i = y * N + x
            u, v = x / N, y / N
            s = math.sin(2 * math.pi * (2 * u + v) + 5.0 * warp[i])
            hgt[i] = s * 0.5 + 0.5
    swirl = P.perlin_field(N, 4, 92, octaves=3)
    for i in range(N * N):
        hgt[i] = hgt[i] * 0.7 + 0.3 * (swirl[i] * 0.5 + 0.5)
        c = P.mix3((1.0, 0.93, 0.7), (1.0, 0.98, 0.86), hgt[i])
        t.r[i], t.g[i], t.b[i] = c
    t.emboss(hgt, 3.0)
    for i in range(N * N):
        gl = P.smoothstep(0.86, 1.0, hgt[i])
        t.put(i, (1, 1, 0.97), 0.5 * gl)
    return t


def tex_foam():
    t = Tex(base=(0.9, 0.93, 0.97))
    shade = P.perlin_field(N, 4, 101, octaves=3)
    for i in range(N * N):
        v = 0.04 * shade[i]
        t.r[i] += v
        t.g[i] += v
        t.b[i] += v
    rnd = random.Random(102)
    bubbles = []
    tries = 0
    while len(bubbles) < 190 and tries < 6000:
        tries += 1
        r = 3 + (rnd.random() ** 2.2) * 22
        x, y = rnd.random() * N, rnd.random() * N
        ok = True
        for bx, by, br in bubbles:
            dx = (x - bx + N / 2) % N - N / 2
            dy = (y - by + N / 2) % N - N / 2
            if math.hypot(dx, dy) < (r + br) * 0.82:
                ok = False
                break
        if ok:
            bubbles.append((x, y, r))

    for bx, by, br in bubbles:
        def bub(dx, dy, br=br):
            d = math.hypot(dx, dy)
            if d > br + 1:
                return None
            q = d / br
            cov = P.cover(d - br)
            inner = 0.97 - 0.06 * q
            rimd = abs(d - (br - 1.0))
            ring = P.cover(rimd - 0.7) * 0.55
            hx, hy = dx + br * 0.38, dy + br * 0.38
            hl = max(0.0, 1.0 - math.hypot(hx, hy) / (br * 0.28)) if br > 4 else 0.0
            rim_light = max(0.0, q - 0.7) / 0.3 * 0.4 * max(0.0, (dx + dy) / (d + 1e-6)) if q > 0.7 else 0.0
            v = inner - ring * 0.3 + rim_light * 0.1
            c = (v * 0.97 + hl * 0.5, v * 0.985 + hl * 0.5, v + hl * 0.5)
            c = tuple(min(1.0, a) for a in c)
            return (c, cov * 0.92)
        t.stamp(bx, by, br + 2, bub)
    return t


def tex_galaxy_white():
    t = Tex(base=(0.97, 0.96, 1.0))
    n1 = normalise(P.perlin_field(N, 2, 111, octaves=5))
    n2 = normalise(P.perlin_field(N, 3, 112, octaves=5))
    n3 = normalise(P.perlin_field(N, 4, 113, octaves=4))
    for i in range(N * N):
        t.put(i, (0.95, 0.76, 0.92), P.smoothstep(0.45, 0.85, n1[i]) * 0.85)
        t.put(i, (0.76, 0.78, 1.0), P.smoothstep(0.5, 0.9, n2[i]) * 0.8)
        t.put(i, (0.78, 0.96, 1.0), P.smoothstep(0.6, 0.95, n3[i]) * 0.6)
        t.put(i, (1, 1, 1), P.smoothstep(0.7, 1.0, n1[i] * n2[i] * 1.6) * 0.6)
    rnd = random.Random(114)
    for _ in range(260):
        x, y = rnd.random() * N, rnd.random() * N
        r = 0.5 + rnd.random() * 0.9
        t.stamp(x, y, r + 1.5, lambda dx, dy, r=r: ((1, 1, 1), P.cover(math.hypot(dx, dy) - r)))
    for _ in range(16):
        x, y, s = rnd.random() * N, rnd.random() * N, 4 + rnd.random() * 7
        t.stamp(x, y, s + 1, sparkle_fn(s, (1, 1, 1)))
    return t


def tex_sparkle_dust():
    t = Tex(base=(0.95, 0.94, 0.95))
    dust = P.perlin_field(N, 8, 121, octaves=3)
    soft = P.perlin_field(N, 2, 122, octaves=3)
    for i in range(N * N):
        v = 0.035 * dust[i] + 0.03 * soft[i]
        t.r[i] += v
        t.g[i] += v * 0.98
        t.b[i] += v
    rnd = random.Random(123)
    for _ in range(900):
        x, y = rnd.random() * N, rnd.random() * N
        r = 0.35 + rnd.random() * 0.6
        shade = 0.62 + rnd.random() * 0.2
        col = (shade, shade * 0.97, shade * 1.02) if rnd.random() < 0.5 else (1, 1, 1)
        t.stamp(x, y, r + 1.5, lambda dx, dy, r=r, col=col: (col, P.cover(math.hypot(dx, dy) - r)))
    golds = [(1.0, 0.92, 0.7), (1, 1, 1), (0.92, 0.94, 1.0), (1.0, 0.9, 0.95)]
    for _ in range(60):
        x, y = rnd.random() * N, rnd.random() * N
        s = 5 + rnd.random() ** 1.5 * 13
        col = golds[int(rnd.random() * len(golds))]
        # a faint shadow first so white twinkles read on the white ground
        t.stamp(x + 0.8, y + 0.8, s + 1, sparkle_fn(s * 0.95, (0.6, 0.6, 0.66), alpha=0.35))
        t.stamp(x, y, s + 1, sparkle_fn(s, col))
    return t


def shadow_of(fn, col, k):
    def f(dx, dy):
        res = fn(dx, dy)
        return (col, res[1] * k) if res else None
    return f


def tex_frost():
    t = Tex(base=(0.9, 0.94, 0.98))
    rnd = random.Random(131)
    soft = P.perlin_field(N, 3, 132, octaves=4)
    for i in range(N * N):
        v = 0.05 * soft[i]
        t.r[i] += v
        t.g[i] += v
        t.b[i] += v
    for _ in range(44):
        cx, cy = rnd.random() * N, rnd.random() * N
        size = 7 + rnd.random() * 15
        rot = rnd.random() * math.pi

        def flake(dx, dy, size=size, rot=rot):
            r = math.hypot(dx, dy)
            if r > size + 1:
                return None
            a = math.atan2(dy, dx) - rot
            sector = (a % (math.pi / 3)) - math.pi / 6
            px, py = r * math.cos(sector), abs(r * math.sin(sector))
            d = py - 0.7  # main arm
            if px > size:
                d = math.hypot(px - size, py)
            # side branches at a third and two thirds of the arm
            for k in (0.45, 0.72):
                bx = px - size * k
                if bx > 0 and bx < size * (0.45 - 0.2 * k):
                    d = min(d, abs(py - bx * 1.2) - 0.55)
            c = P.cover(d * 1.2)
            return ((1, 1, 1), c * 0.95) if c > 0 else None
        t.stamp(cx + 1.0, cy + 1.0, size + 2, shadow_of(flake, (0.55, 0.63, 0.75), 0.5))
        t.stamp(cx, cy, size + 2, flake)
    return t


# (name, picture, jelly look): the look's knobs as tools/gen_jelly_looks.py takes them. All
# are opaque jellies: the maker switches its slime to opaque once the colour is in.
TEXTURES = [
    ("Marble", tex_marble, dict(gloss=0.93, pearl=0.15)),
    ("Glitter", tex_glitter, dict(gloss=0.95, glitter=0.9, density=1.8)),
    ("Clear", tex_clear, dict(gloss=0.98, density=0.8, env=1.35)),
    ("Pearl", tex_pearl, dict(gloss=0.93, pearl=0.7, density=1.4)),
    ("Cloud", tex_cloud, dict(gloss=0.7, pearl=0.1, density=1.2)),
    ("Metallic", tex_metallic, dict(gloss=0.97, density=3.0, env=1.7, pearl=0.1)),
    ("Holographic", tex_holographic, dict(gloss=0.95, pearl=0.6, glitter=0.35)),
    ("Crackle", tex_crackle, dict(gloss=0.85, density=2.0)),
    ("Butter", tex_butter, dict(gloss=0.8, density=1.6)),
    ("Foam", tex_foam, dict(gloss=0.75, pearl=0.2, density=1.1)),
    ("GalaxyWhite", tex_galaxy_white, dict(gloss=0.93, glitter=0.7, density=2.0)),
    ("SparkleDust", tex_sparkle_dust, dict(gloss=0.94, glitter=0.8, pearl=0.2)),
    ("Frost", tex_frost, dict(gloss=0.96, glitter=0.4, density=1.2)),
]


# ---------------------------------------------------------------------------------------
# Slime blobs (previews, colour and gradient choices)

BLOB = 200


def blob_shape(size=BLOB):
    """The swatch outline: a rounded dome settled onto a wider, flatter puddle, the way a
    soft slime rests on a table seen from a little above."""
    dome = P.sd_ellipse(size * 0.5, size * 0.52, size * 0.38, size * 0.315)
    base = P.sd_ellipse(size * 0.5, size * 0.68, size * 0.455, size * 0.16)
    return P.sd_smooth_union(size * 0.14, dome, base)


def blob(surface, size=BLOB, rim=(0.62, 0.62, 0.68)):
    """A glossy slime blob. surface(u, v) -> (r, g, b) gives the material at u, v in about
    -1..1 across the blob, bent towards the edge as if seen through a wet dome."""
    cv = P.Canvas(size, size)
    d = blob_shape(size)
    cx, cy = size * 0.5, size * 0.56
    half = size * 0.46
    bevel = size * 0.2
    sh = P.sd_ellipse(cx, size * 0.84, size * 0.44, size * 0.065)

    def shadow(x, y):
        v = sh(x, y)
        a = 0.26 * (1.0 - P.smoothstep(-size * 0.05, size * 0.05, v))
        return (0.22, 0.18, 0.3, a) if a > 0 else None
    cv.paint_field(shadow, (0, size * 0.7, size, size))

    def col(x, y, dist):
        e = 0.75
        gx = d(x + e, y) - dist
        gy = d(x, y + e) - dist
        gl = math.hypot(gx, gy) or 1.0
        gx, gy = gx / gl, gy / gl
        t = P.clamp(-dist / bevel)
        tilt = (1.0 - t) ** 1.8 * 0.93
        nx, ny = gx * tilt, gy * tilt
        nz = math.sqrt(max(0.0, 1.0 - nx * nx - ny * ny))
        # refraction-like bend: the material slides outward under the sloped rim
        u = (x - cx + nx * size * 0.06) / half
        v = (y - cy + ny * size * 0.06) / half
        c = surface(u, v)
        diff = nx * P.LIGHT[0] + ny * P.LIGHT[1] + nz * P.LIGHT[2]
        shade = 0.55 + 0.47 * diff
        shade *= 1.0 - 0.16 * P.smoothstep(0.0, 0.6, (y - cy) / half) * (1.0 - t)
        r, g, b = c[0] * shade, c[1] * shade, c[2] * shade
        if shade > 1:
            k = min(1.0, (shade - 1) * 1.3)
            r, g, b = r + (1 - r) * k, g + (1 - g) * k, b + (1 - b) * k
        rim_k = (1.0 - t) ** 4 * 0.45
        r, g, b = r + (rim[0] * r - r) * rim_k, g + (rim[1] * g - g) * rim_k, b + (rim[2] * b - b) * rim_k
        hs = max(0.0, nx * P.HALF[0] + ny * P.HALF[1] + nz * P.HALF[2])
        glint = hs ** 70 * 0.75 + hs ** 8 * 0.08
        # light bouncing up from the table into the lower rim
        bounce = (1.0 - t) ** 3 * max(0.0, gy) * 0.3
        s = min(1.0, glint + bounce)
        return (r + (1 - r) * s, g + (1 - g) * s, b + (1 - b) * s)
    cv.paint(d, col, (0, 0, size, size))
    # the wet window highlight, a small glint, and a faint lower reflection
    P.gloss_spot(cv, size * 0.37, size * 0.31, size * 0.12, size * 0.045, ang=-0.5, alpha=0.88, soft=0.55)
    P.gloss_spot(cv, size * 0.235, size * 0.43, size * 0.02, size * 0.02, alpha=0.85, soft=0.45)
    P.gloss_spot(cv, size * 0.66, size * 0.74, size * 0.12, size * 0.022, ang=-0.08, alpha=0.35, soft=0.8)
    return cv


def job_texture(k):
    name, fn, _look = TEXTURES[k]
    t = fn()
    t.save(os.path.join(ROOT, "Textures", name + ".png"))
    # the matching preview: a bit over half a tile across the blob
    cv = blob(lambda u, v: t.sample(N * 0.5 + u * N * 0.36, N * 0.5 + v * N * 0.36))
    cv.save(os.path.join(ROOT, "Previews", name + ".png"))
    return name


# ---------------------------------------------------------------------------------------
# Colour and gradient choices

COLORS = [
    ("Bubblegum", "#ff8fc8"), ("Strawberry", "#ff4d6d"), ("Coral", "#ff8a65"), ("Tangerine", "#ffa53d"),
    ("Lemon", "#ffe14d"), ("Lime", "#b6e84a"), ("Mint", "#5fe0a8"), ("Teal", "#2ec4c4"),
    ("Sky", "#6ec8ff"), ("Ocean", "#4a7dff"), ("Lavender", "#b79cff"), ("Grape", "#9b5de5"),
    ("Magenta", "#f15bb5"), ("Peach", "#ffc4a8"), ("Cocoa", "#a0694b"), ("Snow", "#f4f4fa"),
    ("Charcoal", "#4a4a5c"), ("Gold", "#f2c14e"),
]

GRADIENTS = [
    ("Sunset", ["#ff6fa0", "#ffb36b", "#ffe46b"]),
    ("Lagoon", ["#3ad7e0", "#4a8dff", "#8a5cff"]),
    ("Unicorn", ["#ffb3e6", "#c8b3ff", "#9fe8ff"]),
    ("Tropical", ["#ffe45e", "#7ee08a", "#2ec4c4"]),
    ("Berry", ["#ff4d8d", "#c04dff", "#5a3dff"]),
    ("CottonCandy", ["#ff9ecf", "#fff1a8", "#9fffe0"]),
    ("Fire", ["#ffd23d", "#ff7a3d", "#ff3d6e"]),
    ("Galaxy", ["#2b2d7a", "#7b3dd6", "#ff7ad9"]),
]
STOPS = [0.0, 0.5, 1.0]


def grad_at(stops, t):
    cs = [P.hexc(s) for s in stops]
    t = P.clamp(t)
    seg = min(len(cs) - 2, int(t * (len(cs) - 1)))
    f = t * (len(cs) - 1) - seg
    f = f * f * (3 - 2 * f) * 0.5 + f * 0.5  # eased a little so bands blend softly
    return P.mix3(cs[seg], cs[seg + 1], f)


def job_color(k):
    name, hexv = COLORS[k]
    c = P.hexc(hexv)
    blob(lambda u, v: c, rim=(0.8, 0.8, 0.85)).save(os.path.join(ROOT, "Colors", "Color%d.png" % k))
    return name


def gradient_t(u, v):
    """Where a point of the gradient lies: mostly top to bottom with a gentle slant."""
    return P.clamp(0.5 + 0.42 * v + 0.16 * u)


def job_gradient(k):
    name, stops = GRADIENTS[k]
    n = 256
    buf = bytearray(n * n * 4)
    for y in range(n):
        for x in range(n):
            c = grad_at(stops, gradient_t((x + 0.5) / n * 2 - 1, (y + 0.5) / n * 2 - 1))
            i = (y * n + x) * 4
            buf[i:i + 4] = bytes((int(c[0] * 255 + 0.5), int(c[1] * 255 + 0.5), int(c[2] * 255 + 0.5), 255))
    P.write_png(os.path.join(ROOT, "Gradients", "Gradient%d.png" % k), n, n, buf)
    blob(lambda u, v: grad_at(stops, gradient_t(u, v)), rim=(0.8, 0.8, 0.85)).save(
        os.path.join(ROOT, "GradientSwatches", "Gradient%d.png" % k))
    return name


# ---------------------------------------------------------------------------------------


def write_materials():
    for name, _, knobs in TEXTURES:
        # white under the maker's grey: the colour stage tints it, a gradient replaces the
        # picture and fades in through the colour's alpha
        mat = J.fading(J.look((1, 1, 1), main_tex="Maker/Textures/" + name, **knobs))
        with open(os.path.join(ROOT, "Materials", name + ".json"), "w") as f:
            text = json.dumps(mat, indent=2, sort_keys=False)
            f.write(text + "\n")


def write_catalogue():
    cat = {
        "textures": {
            "materialsFolder": "Maker/Materials/",
            "previewsFolder": "Maker/Previews/",
            "texturesFolder": "Maker/Textures/",
            "names": [t[0] for t in TEXTURES],
        },
        "colors": [
            {"index": k, "name": n, "hex": h, "rgba": [round(v, 4) for v in P.hexc(h)] + [1.0],
             "sprite": "Maker/Colors/Color%d" % k}
            for k, (n, h) in enumerate(COLORS)],
        "gradients": [
            {"colorIndex": len(COLORS) + k, "name": n, "sprite": "Maker/Gradients/Gradient%d" % k,
             "swatch": "Maker/GradientSwatches/Gradient%d" % k,
             "stops": [{"t": t, "hex": h} for t, h in zip(STOPS, s)]}
            for k, (n, s) in enumerate(GRADIENTS)],
        "items": {
            "folder": "Maker/Items/",
            "sprites": [{"number": num, "sprite": str(num), "name": nm} for num, nm, _ in maker_items.ITEMS],
            "miniItems": [{"number": 100 - num, "sprite": str(num), "name": nm} for num, nm, _ in maker_items.MINI],
            "randomColors": [{"hex": h, "rgba": [round(v, 4) for v in P.hexc(h)] + [1.0]}
                             for h in maker_items.RANDOM_COLORS],
        },
        "coin": "Maker/Coin",
        "collection": {
            "cup": "Maker/Collection/Cup", "cupFront": "Maker/Collection/CupFront",
            "sellButton": "Maker/Collection/SellButton", "newSlime": "Maker/Collection/NewSlime",
        },
    }
    with open(os.path.join(ROOT, "Catalogue.json"), "w") as f:
        f.write(json.dumps(cat, indent=1) + "\n")


README = """# Slime maker pictures

Generated by `tools/gen_maker_content.py` (items in `tools/maker_items.py`, shared drawing
code in `tools/pictlib.py`); do not edit by hand, change the generator and run it again
(`python3 tools/gen_maker_content.py`, about 20 s, same bytes every run). All pictures are
PNG RGBA; resource paths below are relative to `assets/` and given without the extension,
the way they are loaded. `Catalogue.json` holds the same numbers as these tables.

## Folders

| folder | contents | field it suits |
|---|---|---|
| `Maker/Textures/` | tileable 256 x 256 white base textures, one per maker texture | main texture of the materials |
| `Maker/Materials/` | the white play-mode-4 jelly materials (JSON), colour (0.7, 0.7, 0.7), fade blending | `resourcePath_mode_4_Materials` = "Maker/Materials/" |
| `Maker/Previews/` | 200 x 200 slime blob of each texture (light, tinted by the slime colour on the cup) | `resourcePath_mode_4_Sprites` = "Maker/Previews/" |
| `Maker/Colors/` | 200 x 200 blob in each plain colour, `Color<k>` for colour index k | colour tab cells |
| `Maker/Gradients/` | 256 x 256 opaque gradient, `Gradient<k>` for colour index n + k | `resourceSpritesPath_S2_gradients` = "Maker/Gradients/" |
| `Maker/GradientSwatches/` | 200 x 200 blob showing gradient k | gradient tab cells |
| `Maker/Items/` | item sprites named by their number: `0`..`23` (128 x 128), `110`..`119` (64 x 64) | `resourceSpritesPath_sprites2d` = "Maker/Items/", `spritesNames2d[k]` = "k" |
| `Maker/Collection/` | `Cup`, `CupFront` (256 x 256), `NewSlime` (256 x 256), `SellButton` (96 x 96) | cup and new-slime templates |
| `Maker/Coin` | the collectable coin, 128 x 128 | coin template |

## Textures (texture index = position)

The names are the material, preview and texture file names alike
(`materialsNames_WhiteMode4[i]` = `spritesNames_WhiteMode4[i]` = name).

%(textures)s

## Plain colours (`S2_colors`, colour index = position)

%(colors)s

## Gradients (colour index = number of plain colours + k)

Three stops each at t = 0, 0.5, 1, running top to bottom with a slight slant.

%(gradients)s

## Items

Item number k (0..23) uses sprite `k`; mini item number -10..-19 uses sprite 100 - number
(110..119). Mini items are drawn white and lightly shaded so that the spawner's colour from
`randomColors` tints them; ordinary items are drawn in colour.

%(items)s

`randomColors` (mini-item palette): %(palette)s.

## Collection cup

The cup is a card with a round slime tub seen from above. Layer a cup template as:
`Cup` (background: card, rim, empty tub floor) - slime picture (preview, tinted) - gradient
overlay - `CupFront` (the card and rim again with the tub window cut out and a glaze over
it) - item pictures - `SellButton` in a corner. `CupFront` clips the square gradient
overlay and the slime picture to the tub window (window centre (128, 124), radius 84 px
in the 256 x 256 sprite). `NewSlime` is the empty tub with a green plus, for the entry that
starts a new slime.
"""


def table(head, rows):
    out = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    out += ["| " + " | ".join(str(c) for c in r) + " |" for r in rows]
    return "\n".join(out)


def write_readme():
    n = len(COLORS)
    text = README % {
        "textures": table(["index", "name"], [(i, t[0]) for i, t in enumerate(TEXTURES)]),
        "colors": table(["index", "name", "hex", "rgba"],
                        [(i, nm, h, "(%s, 1)" % ", ".join("%.3f" % v for v in P.hexc(h)))
                         for i, (nm, h) in enumerate(COLORS)]),
        "gradients": table(["colour index", "sprite", "name", "stops"],
                           [(n + k, "Gradient%d" % k, nm, " - ".join(st)) for k, (nm, st) in enumerate(GRADIENTS)]),
        "items": table(["number", "sprite", "name"],
                       [(num, num, nm) for num, nm, _ in maker_items.ITEMS]
                       + [(100 - num, num, nm) for num, nm, _ in maker_items.MINI]),
        "palette": ", ".join(maker_items.RANDOM_COLORS),
    }
    with open(os.path.join(ROOT, "README.md"), "w") as f:
        f.write(text)


def run(job):
    fn, arg = job
    return fn(arg)


def jobs():
    out = [(job_texture, k) for k in range(len(TEXTURES))]
    out += [(job_color, k) for k in range(len(COLORS))]
    out += [(job_gradient, k) for k in range(len(GRADIENTS))]
    out += [(maker_items.job_item, (ROOT, k)) for k in range(len(maker_items.ITEMS))]
    out += [(maker_items.job_mini, (ROOT, k)) for k in range(len(maker_items.MINI))]
    out += [(maker_items.job_extra, (ROOT, k)) for k in range(len(maker_items.EXTRAS))]
    return out


def main():
    only = sys.argv[1:]
    for sub in ("Textures", "Previews", "Materials", "Colors", "Gradients", "GradientSwatches", "Items",
                "Collection"):
        os.makedirs(os.path.join(ROOT, sub), exist_ok=True)
    todo = jobs()
    if only:
        todo = [j for j in todo if j[0].__name__ in only]
    # spawn keeps the workers identical whatever the parent imported
    with multiprocessing.get_context("spawn").Pool(4) as pool:
        for name in pool.imap(run, todo):
            print("wrote", name)
    write_materials()
    write_catalogue()
    write_readme()


if __name__ == "__main__":
    main()
