"""Small picture toolkit shared by the content generators: PNG writing, tileable noise,
cell patterns, colour helpers and signed-distance shapes.

Pure standard library and fully deterministic: every random choice comes from an integer
hash of fixed seeds, so a second run writes the same bytes.
"""
import math
import struct
import zlib

TAU = 2.0 * math.pi


# ---------------------------------------------------------------------------------------
# PNG


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _filter_rows(raw_rows, bpp):
    # Per row, pick the filter with the smallest sum of signed bytes (the usual heuristic);
    # smooth gradients then compress several times better than unfiltered rows.
    out = bytearray()
    prev = bytes(len(raw_rows[0]))
    for row in raw_rows:
        n = len(row)
        left = bytes(bpp) + row[:-bpp]
        upleft = bytes(bpp) + prev[:-bpp]
        cands = [
            (0, row),
            (1, bytes((row[i] - left[i]) & 255 for i in range(n))),
            (2, bytes((row[i] - prev[i]) & 255 for i in range(n))),
            (3, bytes((row[i] - ((left[i] + prev[i]) >> 1)) & 255 for i in range(n))),
            (4, bytes((row[i] - _paeth(left[i], prev[i], upleft[i])) & 255 for i in range(n))),
        ]
        best = min(cands, key=lambda c: sum(b if b < 128 else 256 - b for b in c[1]))
        out.append(best[0])
        out += best[1]
        prev = row
    return bytes(out)


def write_png(path, width, height, pixels, channels):
    """pixels: flat sequence of 0..255 ints, row-major, `channels` (3 = RGB, 4 = RGBA) each."""
    stride = width * channels
    data = bytes(pixels)
    assert len(data) == stride * height
    rows = [data[y * stride:(y + 1) * stride] for y in range(height)]
    raw = _filter_rows(rows, channels)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    colour_type = 2 if channels == 3 else 6
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def read_png(path):
    """Reads the PNGs written above (8-bit RGB/RGBA, any filter); returns (w, h, ch, bytes)."""
    with open(path, "rb") as f:
        data = f.read()
    pos, idat, w = 8, b"", 0
    while pos < len(data):
        n = struct.unpack(">I", data[pos:pos + 4])[0]
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, _, ct = struct.unpack(">IIBB", body[:10])
            ch = 3 if ct == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = w * ch
    out = bytearray()
    prev = bytearray(stride)
    for y in range(h):
        ft = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = row[i - ch] if i >= ch else 0
            b = prev[i]
            c = prev[i - ch] if i >= ch else 0
            if ft == 1:
                row[i] = (row[i] + a) & 255
            elif ft == 2:
                row[i] = (row[i] + b) & 255
            elif ft == 3:
                row[i] = (row[i] + ((a + b) >> 1)) & 255
            elif ft == 4:
                row[i] = (row[i] + _paeth(a, b, c)) & 255
        out += row
        prev = row
    return w, h, ch, bytes(out)


# ---------------------------------------------------------------------------------------
# Hashing and random numbers


def hash_u32(*vals):
    """Integer hash of a few ints (a mix of the murmur3 finaliser)."""
    h = 0x9E3779B9
    for v in vals:
        h ^= (v * 0x85EBCA6B) & 0xFFFFFFFF
        h = ((h << 13) | (h >> 19)) & 0xFFFFFFFF
        h = (h * 5 + 0xE6546B64) & 0xFFFFFFFF
    h ^= h >> 16
    h = (h * 0x85EBCA6B) & 0xFFFFFFFF
    h ^= h >> 13
    h = (h * 0xC2B2AE35) & 0xFFFFFFFF
    h ^= h >> 16
    return h


def rand01(*vals):
    return hash_u32(*vals) / 4294967296.0


class Rng:
    """A small fixed-seed generator (xorshift32) for placing things."""

    def __init__(self, seed):
        self.s = (hash_u32(seed) or 1)

    def next(self):
        s = self.s
        s ^= (s << 13) & 0xFFFFFFFF
        s ^= s >> 17
        s ^= (s << 5) & 0xFFFFFFFF
        self.s = s
        return s / 4294967296.0

    def uniform(self, a, b):
        return a + (b - a) * self.next()

    def choice(self, seq):
        return seq[int(self.next() * len(seq)) % len(seq)]


# ---------------------------------------------------------------------------------------
# Scalar fields on an N x N tile (flat lists, row-major, wrapping at the edges)


def smooth(t):
    return t * t * t * (t * (t * 6 - 15) + 10)


def clamp(x, lo=0.0, hi=1.0):
    return lo if x < lo else hi if x > hi else x


def smoothstep(e0, e1, x):
    t = clamp((x - e0) / (e1 - e0))
    return t * t * (3 - 2 * t)


def mix(a, b, t):
    return a + (b - a) * t


def perlin_octave(n, period, seed):
    """One octave of gradient noise over the tile with `period` cells across; wraps exactly.
    Values roughly in [-0.7, 0.7]."""
    grads = []
    for j in range(period):
        for i in range(period):
            a = TAU * rand01(i, j, seed)
            grads.append((math.cos(a), math.sin(a)))
    cols = []
    for x in range(n):
        fx = (x + 0.5) * period / n
        ix = int(fx)
        tx = fx - ix
        cols.append((ix % period, (ix + 1) % period, tx, smooth(tx)))
    out = [0.0] * (n * n)
    k = 0
    for y in range(n):
        fy = (y + 0.5) * period / n
        iy = int(fy)
        ty = fy - iy
        sy = smooth(ty)
        r0 = (iy % period) * period
        r1 = ((iy + 1) % period) * period
        for (i0, i1, tx, sx) in cols:
            g00 = grads[r0 + i0]
            g10 = grads[r0 + i1]
            g01 = grads[r1 + i0]
            g11 = grads[r1 + i1]
            n00 = g00[0] * tx + g00[1] * ty
            n10 = g10[0] * (tx - 1) + g10[1] * ty
            n01 = g01[0] * tx + g01[1] * (ty - 1)
            n11 = g11[0] * (tx - 1) + g11[1] * (ty - 1)
            a = n00 + (n10 - n00) * sx
            b = n01 + (n11 - n01) * sx
            out[k] = a + (b - a) * sy
            k += 1
    return out


def fbm(n, period, octaves, seed, gain=0.5, ridged=False, turbulent=False):
    """Fractal sum of tileable gradient noise, normalised to about [-1, 1] (or [0, 1] when
    ridged or turbulent)."""
    total = [0.0] * (n * n)
    amp, norm = 1.0, 0.0
    p = period
    for o in range(octaves):
        if p > n:
            break
        layer = perlin_octave(n, p, seed * 31 + o)
        if ridged:
            for i, v in enumerate(layer):
                r = 1.0 - abs(v) * 1.6
                total[i] += amp * r * r
        elif turbulent:
            for i, v in enumerate(layer):
                total[i] += amp * abs(v) * 1.6
        else:
            for i, v in enumerate(layer):
                total[i] += amp * v * 1.5
        norm += amp
        amp *= gain
        p *= 2
    inv = 1.0 / norm
    return [v * inv for v in total]


def normalise(field, lo=0.0, hi=1.0):
    a, b = min(field), max(field)
    s = (hi - lo) / (b - a if b > a else 1.0)
    return [lo + (v - a) * s for v in field]


def sample(field, n, u, v):
    """Bilinear sample of a tile field at tile coordinates u, v (any real, wraps)."""
    fx = u * n - 0.5
    fy = v * n - 0.5
    ix = math.floor(fx)
    iy = math.floor(fy)
    tx = fx - ix
    ty = fy - iy
    x0 = ix % n
    x1 = (ix + 1) % n
    y0 = (iy % n) * n
    y1 = ((iy + 1) % n) * n
    a = field[y0 + x0] + (field[y0 + x1] - field[y0 + x0]) * tx
    b = field[y1 + x0] + (field[y1 + x1] - field[y1 + x0]) * tx
    return a + (b - a) * ty


def worley(n, cells, seed, jitter=1.0, offsets=False):
    """Tileable cell noise with `cells` x `cells` jittered points. Returns lists
    (f1, f2, cell id) with distances in units of one cell, and with `offsets` also the
    lists of x and y offsets from the pixel to its nearest point."""
    pts = {}
    for j in range(cells):
        for i in range(cells):
            pts[(i, j)] = (0.5 + jitter * (rand01(i, j, seed) - 0.5),
                           0.5 + jitter * (rand01(i, j, seed + 7) - 0.5))
    f1s, f2s, ids = [0.0] * (n * n), [0.0] * (n * n), [0] * (n * n)
    oxs, oys = [0.0] * (n * n), [0.0] * (n * n)
    k = 0
    for y in range(n):
        fy = (y + 0.5) * cells / n
        cy = int(fy)
        for x in range(n):
            fx = (x + 0.5) * cells / n
            cx = int(fx)
            f1 = f2 = 9.0
            best = 0
            bx = by = 0.0
            for dj in (-1, 0, 1):
                jj = cy + dj
                for di in (-1, 0, 1):
                    ii = cx + di
                    key = (ii % cells, jj % cells)
                    px, py = pts[key]
                    dx = ii + px - fx
                    dy = jj + py - fy
                    d = dx * dx + dy * dy
                    if d < f1:
                        f2 = f1
                        f1 = d
                        best = key[1] * cells + key[0]
                        bx, by = dx, dy
                    elif d < f2:
                        f2 = d
            f1s[k] = math.sqrt(f1)
            f2s[k] = math.sqrt(f2)
            ids[k] = best
            oxs[k] = bx
            oys[k] = by
            k += 1
    if offsets:
        return f1s, f2s, ids, oxs, oys
    return f1s, f2s, ids


def bump(height, n, strength, light=(-0.45, -0.55, 0.70), shininess=40.0):
    """Lights a height field as a glossy surface. Returns (diffuse, specular) lists; the
    diffuse term is 1 on flat ground so it can multiply a colour without darkening it."""
    lx, ly, lz = light
    ll = math.sqrt(lx * lx + ly * ly + lz * lz)
    lx, ly, lz = lx / ll, ly / ll, lz / ll
    hx, hy, hz = lx, ly, lz + 1.0
    hl = math.sqrt(hx * hx + hy * hy + hz * hz)
    hx, hy, hz = hx / hl, hy / hl, hz / hl
    diff, spec = [0.0] * (n * n), [0.0] * (n * n)
    for y in range(n):
        ym, yp = ((y - 1) % n) * n, ((y + 1) % n) * n
        row = y * n
        for x in range(n):
            xm, xp = (x - 1) % n, (x + 1) % n
            dx = (height[row + xp] - height[row + xm]) * strength
            dy = (height[yp + x] - height[ym + x]) * strength
            inv = 1.0 / math.sqrt(dx * dx + dy * dy + 1.0)
            nx, ny, nz = -dx * inv, -dy * inv, inv
            d = nx * lx + ny * ly + nz * lz
            diff[row + x] = d / lz
            s = nx * hx + ny * hy + nz * hz
            spec[row + x] = s ** shininess if s > 0 else 0.0
    return diff, spec


# ---------------------------------------------------------------------------------------
# Colour


def hsv(h, s, v):
    h = (h % 1.0) * 6.0
    i = int(h)
    f = h - i
    p, q, t = v * (1 - s), v * (1 - s * f), v * (1 - s * (1 - f))
    return [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i % 6]


def hexrgb(s):
    s = s.lstrip("#")
    return (int(s[0:2], 16) / 255.0, int(s[2:4], 16) / 255.0, int(s[4:6], 16) / 255.0)


def lerp3(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t)


def ramp(stops, t):
    """Colour ramp: stops is a list of (position, rgb) sorted by position."""
    if t <= stops[0][0]:
        return stops[0][1]
    for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
        if t <= p1:
            return lerp3(c0, c1, (t - p0) / (p1 - p0) if p1 > p0 else 0.0)
    return stops[-1][1]


def cyclic_ramp(colours, t):
    """Evenly spaced colours around a loop, smoothly blended; t wraps."""
    t = (t % 1.0) * len(colours)
    i = int(t)
    f = smoothstep(0.0, 1.0, t - i)
    return lerp3(colours[i % len(colours)], colours[(i + 1) % len(colours)], f)


def screen(c, add):
    return tuple(1 - (1 - a) * (1 - b) for a, b in zip(c, add))


def to8(x):
    x = int(x * 255.0 + 0.5)
    return 0 if x < 0 else 255 if x > 255 else x


# ---------------------------------------------------------------------------------------
# Signed distances (negative inside), in pixels


def sd_circle(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) - r


def sd_ellipse(x, y, cx, cy, rx, ry):
    # A cheap approximation, exact on the axes and good enough for soft shapes.
    dx, dy = (x - cx) / rx, (y - cy) / ry
    k = math.hypot(dx, dy)
    if k == 0:
        return -min(rx, ry)
    g = math.hypot(dx / rx, dy / ry)
    return (k - 1.0) * k / g


def sd_round_rect(x, y, cx, cy, hw, hh, r):
    qx = abs(x - cx) - (hw - r)
    qy = abs(y - cy) - (hh - r)
    return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r


def sd_segment(x, y, ax, ay, bx, by):
    px, py = x - ax, y - ay
    ex, ey = bx - ax, by - ay
    h = clamp((px * ex + py * ey) / (ex * ex + ey * ey))
    return math.hypot(px - ex * h, py - ey * h)


def sd_polygon(x, y, pts):
    d = (x - pts[0][0]) ** 2 + (y - pts[0][1]) ** 2
    s = 1.0
    j = len(pts) - 1
    for i in range(len(pts)):
        (xi, yi), (xj, yj) = pts[i], pts[j]
        ex, ey = xj - xi, yj - yi
        wx, wy = x - xi, y - yi
        h = clamp((wx * ex + wy * ey) / (ex * ex + ey * ey))
        bx, by = wx - ex * h, wy - ey * h
        d = min(d, bx * bx + by * by)
        c1 = y >= yi
        c2 = y < yj
        c3 = ex * wy > ey * wx
        if (c1 and c2 and c3) or (not c1 and not c2 and not c3):
            s = -s
        j = i
    return s * math.sqrt(d)


def smin(a, b, k):
    h = clamp(0.5 + 0.5 * (b - a) / k)
    return mix(b, a, h) - k * h * (1 - h)


def cover(d, aa=1.0):
    """Coverage of a pixel by a shape at signed distance d, with an edge `aa` pixels wide."""
    return clamp(0.5 - d / aa)


def over(dst, src_rgb, a):
    """Composite an opaque colour with alpha `a` over a premultiplied RGBA accumulator."""
    r, g, b, da = dst
    k = 1.0 - a
    return (src_rgb[0] * a + r * k, src_rgb[1] * a + g * k, src_rgb[2] * a + b * k, a + da * k)


def blur(field, n, radius, passes=2):
    """Box blur of a wrapping tile field (repeated passes approach a Gaussian)."""
    if radius <= 0:
        return list(field)
    w = 2 * radius + 1
    cur = list(field)
    for _ in range(passes):
        tmp = [0.0] * (n * n)
        for y in range(n):
            row = y * n
            s = sum(cur[row + (x % n)] for x in range(-radius, radius + 1))
            for x in range(n):
                tmp[row + x] = s / w
                s += cur[row + (x + radius + 1) % n] - cur[row + (x - radius) % n]
        out = [0.0] * (n * n)
        for x in range(n):
            s = sum(tmp[(y % n) * n + x] for y in range(-radius, radius + 1))
            for y in range(n):
                out[y * n + x] = s / w
                s += tmp[((y + radius + 1) % n) * n + x] - tmp[((y - radius) % n) * n + x]
        cur = out
    return cur
