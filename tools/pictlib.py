"""Small raster kit shared by the picture generators: PNG writing, signed-distance shapes
with analytic anti-aliasing, glossy "sticker" shading, tileable noise and line art.

Pure standard library. Everything is deterministic: randomness comes from integer hashes
or from random.Random with a fixed seed, never from the clock.
"""
import math
import struct
import zlib

# ---------------------------------------------------------------------------------------
# PNG


def _filter_rows(w, h, raw):
    """Per-row adaptive filtering (the usual minimum-sum heuristic): smooth pictures shrink
    to a fraction of their unfiltered size under zlib."""
    stride = w * 4
    out = bytearray()
    prev = bytes(stride)
    for y in range(h):
        row = raw[y * stride:(y + 1) * stride]
        left = bytes(4) + row[:-4]
        upleft = bytes(4) + prev[:-4]
        sub = bytes((a - b) & 255 for a, b in zip(row, left))
        up = bytes((a - b) & 255 for a, b in zip(row, prev))
        avg = bytes((a - ((b + c) >> 1)) & 255 for a, b, c in zip(row, left, prev))

        def paeth(a, b, c):
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            if pa <= pb and pa <= pc:
                return a
            return b if pb <= pc else c

        pae = bytes((x - paeth(a, b, c)) & 255 for x, a, b, c in zip(row, left, prev, upleft))
        best, best_cost = None, None
        for kind, data in ((0, row), (1, sub), (2, up), (3, avg), (4, pae)):
            cost = sum(v if v < 128 else 256 - v for v in data)
            if best_cost is None or cost < best_cost:
                best, best_cost = (kind, data), cost
        out.append(best[0])
        out.extend(best[1])
        prev = row
    return bytes(out)


def write_png(path, w, h, rgba):
    """rgba: bytes-like of w*h*4 straight (not premultiplied) 8-bit values, top row first."""
    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(_filter_rows(w, h, bytes(rgba)), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def read_png(path):
    """Reads back what write_png wrote (8-bit RGBA, non-interlaced): (w, h, bytearray)."""
    with open(path, "rb") as f:
        data = f.read()
    pos, idat, w, h = 8, b"", 0, 0
    while pos < len(data):
        n, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if tag == b"IHDR":
            w, h = struct.unpack(">II", body[:8])
        elif tag == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = w * 4
    out = bytearray(w * h * 4)
    prev = bytearray(stride)
    for y in range(h):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = row[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if kind == 1:
                row[i] = (row[i] + a) & 255
            elif kind == 2:
                row[i] = (row[i] + b) & 255
            elif kind == 3:
                row[i] = (row[i] + ((a + b) >> 1)) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else (b if pb <= pc else c))) & 255
        out[y * stride:(y + 1) * stride] = row
        prev = row
    return w, h, out


# ---------------------------------------------------------------------------------------
# Scalar helpers


def clamp(x, lo=0.0, hi=1.0):
    return lo if x < lo else hi if x > hi else x


def smoothstep(e0, e1, x):
    t = clamp((x - e0) / (e1 - e0))
    return t * t * (3 - 2 * t)


def mix(a, b, t):
    return a + (b - a) * t


def mix3(c1, c2, t):
    return (c1[0] + (c2[0] - c1[0]) * t, c1[1] + (c2[1] - c1[1]) * t, c1[2] + (c2[2] - c1[2]) * t)


def hexc(s):
    s = s.lstrip("#")
    return (int(s[0:2], 16) / 255.0, int(s[2:4], 16) / 255.0, int(s[4:6], 16) / 255.0)


def to_hex(c):
    return "#%02x%02x%02x" % tuple(int(round(clamp(v) * 255)) for v in c[:3])


def hsv(h, s, v):
    h = (h % 1.0) * 6
    i = int(h) % 6
    f = h - int(h)
    p, q, t = v * (1 - s), v * (1 - s * f), v * (1 - s * (1 - f))
    return [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i]


def rgb_to_hsv(c):
    r, g, b = c
    mx, mn = max(c), min(c)
    v = mx
    s = 0.0 if mx == 0 else (mx - mn) / mx
    if mx == mn:
        return 0.0, s, v
    d = mx - mn
    if mx == r:
        h = ((g - b) / d) % 6
    elif mx == g:
        h = (b - r) / d + 2
    else:
        h = (r - g) / d + 4
    return h / 6.0, s, v


def darker(c, k=0.55, sat=1.15):
    """The outline colour of a fill: same hue, deeper and a little more saturated."""
    h, s, v = rgb_to_hsv(c)
    return hsv(h, clamp(s * sat + 0.08), v * k)


def lighter(c, k):
    return (c[0] + (1 - c[0]) * k, c[1] + (1 - c[1]) * k, c[2] + (1 - c[2]) * k)


def hash01(x, y, seed=0):
    h = (x * 374761393 + y * 668265263 + seed * 982451653 + 1013904223) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    h = ((h ^ (h >> 16)) * 2246822519) & 0xFFFFFFFF
    return (h ^ (h >> 15)) / 4294967296.0


# ---------------------------------------------------------------------------------------
# Signed distances (negative inside), in pixel units, y down


def sd_circle(cx, cy, r):
    def d(x, y):
        return math.hypot(x - cx, y - cy) - r
    return d


def sd_ellipse(cx, cy, a, b):
    """Close to the true distance near the edge, which is all anti-aliasing needs."""
    def d(x, y):
        px, py = (x - cx) / a, (y - cy) / b
        k0 = math.hypot(px, py)
        if k0 < 1e-9:
            return -min(a, b)
        k1 = math.hypot(px / a, py / b)
        return k0 * (k0 - 1.0) / k1
    return d


def sd_box(cx, cy, hw, hh, r=0.0, ang=0.0):
    ca, sa = math.cos(ang), math.sin(ang)

    def d(x, y):
        dx, dy = x - cx, y - cy
        lx, ly = dx * ca + dy * sa, -dx * sa + dy * ca
        qx, qy = abs(lx) - hw + r, abs(ly) - hh + r
        return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r
    return d


def sd_segment(ax, ay, bx, by, r):
    vx, vy = bx - ax, by - ay
    ll = vx * vx + vy * vy or 1e-9

    def d(x, y):
        px, py = x - ax, y - ay
        t = clamp((px * vx + py * vy) / ll)
        return math.hypot(px - vx * t, py - vy * t) - r
    return d


def sd_polygon(pts, r=0.0):
    """Exact distance to a closed polygon, rounded by r (shrink the points by r first)."""
    n = len(pts)
    edges = []
    for i in range(n):
        ax, ay = pts[i]
        bx, by = pts[i - 1]
        ex, ey = bx - ax, by - ay
        edges.append((ax, ay, ex, ey, ex * ex + ey * ey or 1e-9))

    def d(x, y):
        best = 1e18
        inside = False
        for ax, ay, ex, ey, ll in edges:
            wx, wy = x - ax, y - ay
            t = (wx * ex + wy * ey) / ll
            t = 0.0 if t < 0 else 1.0 if t > 1 else t
            qx, qy = wx - ex * t, wy - ey * t
            dd = qx * qx + qy * qy
            if dd < best:
                best = dd
            by = ay + ey
            if (ay > y) != (by > y) and x < ex * (y - ay) / ey + ax:
                inside = not inside
        s = math.sqrt(best)
        return (-s if inside else s) - r
    return d


def star_points(cx, cy, ro, ri, n=5, rot=-math.pi / 2):
    pts = []
    for k in range(2 * n):
        a = rot + k * math.pi / n
        rr = ro if k % 2 == 0 else ri
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return pts


def sd_heart(cx, cy, s):
    """Heart of height about s, centred on (cx, cy) (Inigo Quilez's exact heart)."""
    def d(x, y):
        px = abs(x - cx) / s
        py = (cy - y) / s + 0.55
        if py + px > 1.0:
            v = math.hypot(px - 0.25, py - 0.75) - math.sqrt(2.0) / 4.0
        else:
            a = px * px + (py - 1.0) ** 2
            m = 0.5 * max(px + py, 0.0)
            b = (px - m) ** 2 + (py - m) ** 2
            v = math.sqrt(min(a, b)) * (1.0 if px - py > 0 else -1.0)
        return v * s
    return d


def sd_moon(cx, cy, ra, rb, off, ang=0.0):
    """A crescent: disc ra with disc rb, off to the right, cut away (Quilez's exact moon)."""
    ca, sa = math.cos(ang), math.sin(ang)
    a = (ra * ra - rb * rb + off * off) / (2.0 * off)
    b = math.sqrt(max(ra * ra - a * a, 0.0))

    def d(x, y):
        dx, dy = x - cx, y - cy
        px, py = dx * ca + dy * sa, abs(-dx * sa + dy * ca)
        if off * (px * b - py * a) > off * off * max(b - py, 0.0):
            return math.hypot(px - a, py - b)
        return max(math.hypot(px, py) - ra, -(math.hypot(px - off, py) - rb))
    return d


def sd_union(*fs):
    def d(x, y):
        return min(f(x, y) for f in fs)
    return d


def sd_smooth_union(k, *fs):
    def d(x, y):
        r = fs[0](x, y)
        for f in fs[1:]:
            b = f(x, y)
            h = clamp(0.5 + 0.5 * (b - r) / k)
            r = b + (r - b) * h - k * h * (1 - h)
        return r
    return d


def sd_sub(a, b):
    def d(x, y):
        return max(a(x, y), -b(x, y))
    return d


def sd_intersect(a, b):
    def d(x, y):
        return max(a(x, y), b(x, y))
    return d


def sd_offset(f, r):
    def d(x, y):
        return f(x, y) - r
    return d


def cover(d):
    """One-pixel analytic anti-aliasing from a signed distance."""
    v = 0.5 - d
    return 0.0 if v <= 0 else 1.0 if v >= 1 else v


# ---------------------------------------------------------------------------------------
# Canvas: premultiplied float RGBA


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.r = [0.0] * (w * h)
        self.g = [0.0] * (w * h)
        self.b = [0.0] * (w * h)
        self.a = [0.0] * (w * h)

    def _box(self, bbox, pad=2):
        if bbox is None:
            return 0, 0, self.w, self.h
        x0, y0, x1, y1 = bbox
        return (max(0, int(math.floor(x0)) - pad), max(0, int(math.floor(y0)) - pad),
                min(self.w, int(math.ceil(x1)) + pad), min(self.h, int(math.ceil(y1)) + pad))

    def paint(self, sdf, color, bbox=None, alpha=1.0):
        """Composites a shape over the canvas. color is an (r, g, b) triple or a function
        (x, y, d) -> (r, g, b) or (r, g, b, a) evaluated only where the shape covers."""
        x0, y0, x1, y1 = self._box(bbox)
        w = self.w
        R, G, B, A = self.r, self.g, self.b, self.a
        const = not callable(color)
        for y in range(y0, y1):
            py = y + 0.5
            row = y * w
            for x in range(x0, x1):
                px = x + 0.5
                d = sdf(px, py)
                if d >= 0.5:
                    continue
                cv = 1.0 if d <= -0.5 else 0.5 - d
                if const:
                    c = color
                else:
                    c = color(px, py, d)
                a = cv * alpha * (c[3] if len(c) > 3 else 1.0)
                if a <= 0:
                    continue
                i = row + x
                k = 1.0 - a
                R[i] = c[0] * a + R[i] * k
                G[i] = c[1] * a + G[i] * k
                B[i] = c[2] * a + B[i] * k
                A[i] = a + A[i] * k

    def paint_field(self, fn, bbox=None):
        """fn(x, y) -> (r, g, b, a) or None, composited over; for soft effects with no edge."""
        x0, y0, x1, y1 = self._box(bbox, pad=0)
        w = self.w
        R, G, B, A = self.r, self.g, self.b, self.a
        for y in range(y0, y1):
            py = y + 0.5
            for x in range(x0, x1):
                c = fn(x + 0.5, py)
                if c is None or c[3] <= 0:
                    continue
                a = c[3] if c[3] < 1 else 1.0
                i = y * w + x
                k = 1.0 - a
                R[i] = c[0] * a + R[i] * k
                G[i] = c[1] * a + G[i] * k
                B[i] = c[2] * a + B[i] * k
                A[i] = a + A[i] * k

    def mask(self, sdf, bbox=None):
        """Keeps the canvas only inside the shape (alpha multiplied by coverage)."""
        for y in range(self.h):
            for x in range(self.w):
                i = y * self.w + x
                if self.a[i] == 0:
                    continue
                c = cover(sdf(x + 0.5, y + 0.5))
                if c < 1:
                    self.r[i] *= c
                    self.g[i] *= c
                    self.b[i] *= c
                    self.a[i] *= c

    def blit(self, other, ox, oy, alpha=1.0):
        for y in range(other.h):
            ty = y + oy
            if ty < 0 or ty >= self.h:
                continue
            for x in range(other.w):
                tx = x + ox
                if tx < 0 or tx >= self.w:
                    continue
                j = y * other.w + x
                a = other.a[j] * alpha
                if a <= 0:
                    continue
                i = ty * self.w + tx
                k = 1.0 - a
                self.r[i] = other.r[j] * alpha + self.r[i] * k
                self.g[i] = other.g[j] * alpha + self.g[i] * k
                self.b[i] = other.b[j] * alpha + self.b[i] * k
                self.a[i] = a + self.a[i] * k

    def to_bytes(self, bleed=True):
        """Straight 8-bit RGBA. With bleed, fully transparent pixels take the colour of a
        covered neighbour so that filtered edges do not darken towards black."""
        n = self.w * self.h
        out = bytearray(n * 4)
        rr, gg, bb, aa = [0.0] * n, [0.0] * n, [0.0] * n, self.a
        for i in range(n):
            a = aa[i]
            if a > 1e-6:
                rr[i], gg[i], bb[i] = self.r[i] / a, self.g[i] / a, self.b[i] / a
        if bleed:
            w, h = self.w, self.h
            known = [aa[i] > 1e-6 for i in range(n)]
            for _ in range(3):
                add = []
                for y in range(h):
                    for x in range(w):
                        i = y * w + x
                        if known[i]:
                            continue
                        sr = sg = sb = 0.0
                        c = 0
                        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                            xx, yy = x + dx, y + dy
                            if 0 <= xx < w and 0 <= yy < h and known[yy * w + xx]:
                                j = yy * w + xx
                                sr += rr[j]
                                sg += gg[j]
                                sb += bb[j]
                                c += 1
                        if c:
                            add.append((i, sr / c, sg / c, sb / c))
                if not add:
                    break
                for i, r, g, b in add:
                    rr[i], gg[i], bb[i] = r, g, b
                    known[i] = True
        for i in range(n):
            a = aa[i]
            out[i * 4] = int(clamp(rr[i]) * 255 + 0.5)
            out[i * 4 + 1] = int(clamp(gg[i]) * 255 + 0.5)
            out[i * 4 + 2] = int(clamp(bb[i]) * 255 + 0.5)
            out[i * 4 + 3] = int(clamp(a) * 255 + 0.5)
        return out

    def save(self, path, bleed=True):
        write_png(path, self.w, self.h, self.to_bytes(bleed))


# ---------------------------------------------------------------------------------------
# Glossy sticker shading

LIGHT = (-0.42, -0.62, 0.66)
_ln = math.sqrt(sum(v * v for v in LIGHT))
LIGHT = tuple(v / _ln for v in LIGHT)
_hx, _hy, _hz = LIGHT[0], LIGHT[1], LIGHT[2] + 1.0
_hn = math.sqrt(_hx * _hx + _hy * _hy + _hz * _hz)
HALF = (_hx / _hn, _hy / _hn, _hz / _hn)


def puffy(sdf, base, bevel=10.0, glint=0.55, shine=26.0, top=None, bottom=None, y0=0.0, y1=1.0,
          flat=0.0):
    """A colour function for Canvas.paint: the shape looks like a soft pillow lit from the
    top left, with a bright glint on its bevel. top/bottom (colours) and y0..y1 give a
    vertical tone ramp over the shape instead of the single base colour."""
    def col(x, y, d):
        e = 0.75
        gx = sdf(x + e, y) - d
        gy = sdf(x, y + e) - d
        gl = math.hypot(gx, gy) or 1.0
        gx, gy = gx / gl, gy / gl
        t = clamp(-d / bevel)
        tilt = (1.0 - t) ** 1.6 * (0.92 - flat)
        nx, ny = gx * tilt, gy * tilt
        nz = math.sqrt(max(0.0, 1.0 - nx * nx - ny * ny))
        diff = nx * LIGHT[0] + ny * LIGHT[1] + nz * LIGHT[2]
        shade = 0.5 + 0.76 * diff
        if top is not None:
            c = mix3(top, bottom, clamp((y - y0) / (y1 - y0)))
        else:
            c = base
        if shade < 1:
            r, g, b = c[0] * shade, c[1] * shade, c[2] * shade
        else:
            k = (shade - 1.0) * 1.4
            r, g, b = lighter(c, clamp(k))
        hs = max(0.0, nx * HALF[0] + ny * HALF[1] + nz * HALF[2])
        s = glint * hs ** shine
        return (r + (1 - r) * s, g + (1 - g) * s, b + (1 - b) * s)
    return col


def gloss_spot(canvas, cx, cy, a, b, ang=-0.6, alpha=0.75, soft=0.45):
    """A soft white window highlight (rotated ellipse)."""
    ca, sa = math.cos(ang), math.sin(ang)

    def f(x, y):
        dx, dy = x - cx, y - cy
        u, v = (dx * ca + dy * sa) / a, (-dx * sa + dy * ca) / b
        r = math.sqrt(u * u + v * v)
        if r >= 1:
            return None
        k = 1.0 - smoothstep(1.0 - soft, 1.0, r)
        return (1.0, 1.0, 1.0, alpha * k)
    m = max(a, b) + 2
    canvas.paint_field(f, (cx - m, cy - m, cx + m, cy + m))


def sparkle(canvas, cx, cy, size, color=(1, 1, 1), alpha=1.0, thin=0.16):
    """A four-pointed twinkle: two thin soft diamonds crossed, with a round glow."""
    def f(x, y):
        dx, dy = abs(x - cx) / size, abs(y - cy) / size
        arm = max(0.0, 1.0 - (dx / thin + dy)) if dx < thin else 0.0
        arm2 = max(0.0, 1.0 - (dy / thin + dx)) if dy < thin else 0.0
        glow = max(0.0, 1.0 - math.hypot(dx, dy) / 0.45) ** 2 * 0.8
        v = max(arm, arm2, glow)
        if v <= 0:
            return None
        return (color[0], color[1], color[2], alpha * min(1.0, v * 1.6))
    canvas.paint_field(f, (cx - size - 1, cy - size - 1, cx + size + 1, cy + size + 1))


# ---------------------------------------------------------------------------------------
# Tileable noise on a square of side n pixels


def perlin_field(n, period, seed, octaves=1, gain=0.5):
    """Tileable gradient noise over n x n pixels (period lattice cells across the tile),
    summed over octaves of doubling period. Values roughly in -1..1."""
    out = [0.0] * (n * n)
    amp, total = 1.0, 0.0
    for o in range(octaves):
        p = period << o
        grads = []
        for j in range(p):
            row = []
            for i in range(p):
                a = hash01(i, j, seed * 31 + o) * 2 * math.pi
                row.append((math.cos(a), math.sin(a)))
            grads.append(row)
        scale = p / n
        cols = []
        for x in range(n):
            fx = (x + 0.5) * scale
            ix = int(fx)
            tx = fx - ix
            cols.append((ix % p, (ix + 1) % p, tx, tx * tx * tx * (tx * (tx * 6 - 15) + 10)))
        for y in range(n):
            fy = (y + 0.5) * scale
            iy = int(fy)
            ty = fy - iy
            uy = ty * ty * ty * (ty * (ty * 6 - 15) + 10)
            g0 = grads[iy % p]
            g1 = grads[(iy + 1) % p]
            base = y * n
            for x in range(n):
                i0, i1, tx, ux = cols[x]
                a = g0[i0]
                b = g0[i1]
                c = g1[i0]
                d = g1[i1]
                n00 = a[0] * tx + a[1] * ty
                n10 = b[0] * (tx - 1) + b[1] * ty
                n01 = c[0] * tx + c[1] * (ty - 1)
                n11 = d[0] * (tx - 1) + d[1] * (ty - 1)
                nx0 = n00 + (n10 - n00) * ux
                nx1 = n01 + (n11 - n01) * ux
                out[base + x] += amp * 1.4 * (nx0 + (nx1 - nx0) * uy)
        total += amp
        amp *= gain
    inv = 1.0 / total
    return [v * inv for v in out]


def worley_field(n, cells, seed, jitter=0.9):
    """Tileable cellular noise: for each pixel (F1, F2, cell id) in units of a cell."""
    pts = {}
    for j in range(cells):
        for i in range(cells):
            pts[(i, j)] = (0.5 + (hash01(i, j, seed) - 0.5) * jitter,
                           0.5 + (hash01(i, j, seed + 7) - 0.5) * jitter)
    s = cells / n
    out = []
    for y in range(n):
        fy = (y + 0.5) * s
        cy = int(fy)
        for x in range(n):
            fx = (x + 0.5) * s
            cx = int(fx)
            f1 = f2 = 9.0
            cid = 0
            for dj in (-1, 0, 1):
                jj = cy + dj
                for di in (-1, 0, 1):
                    ii = cx + di
                    px, py = pts[(ii % cells, jj % cells)]
                    dx = ii + px - fx
                    dy = jj + py - fy
                    dd = dx * dx + dy * dy
                    if dd < f1:
                        f2 = f1
                        f1 = dd
                        cid = (ii % cells) + (jj % cells) * cells
                    elif dd < f2:
                        f2 = dd
            out.append((math.sqrt(f1), math.sqrt(f2), cid))
    return out


def sample_wrap(field, n, x, y):
    """Bilinear sample of a tileable n x n scalar field at pixel coordinates."""
    x -= 0.5
    y -= 0.5
    ix, iy = int(math.floor(x)), int(math.floor(y))
    tx, ty = x - ix, y - iy
    x0, x1 = ix % n, (ix + 1) % n
    y0, y1 = (iy % n) * n, ((iy + 1) % n) * n
    a = field[y0 + x0] + (field[y0 + x1] - field[y0 + x0]) * tx
    b = field[y1 + x0] + (field[y1 + x1] - field[y1 + x0]) * tx
    return a + (b - a) * ty


# ---------------------------------------------------------------------------------------
# Line art: strokes and outlined regions into a coverage buffer


class LineArt:
    """Black outlines on transparency. Regions are drawn in order: a region hides the lines
    already drawn inside it (like paper cut-outs laid on top) and then draws its own edge,
    so overlapping shapes leave no crossing lines for a child to colour around."""

    def __init__(self, w, h, width):
        self.w, self.h, self.width = w, h, width
        self.cov = [0.0] * (w * h)

    def region(self, sdf, bbox, width=None):
        hw = (width or self.width) / 2.0
        x0, y0 = max(0, int(bbox[0] - hw - 2)), max(0, int(bbox[1] - hw - 2))
        x1, y1 = min(self.w, int(bbox[2] + hw + 3)), min(self.h, int(bbox[3] + hw + 3))
        C, w = self.cov, self.w
        for y in range(y0, y1):
            py = y + 0.5
            for x in range(x0, x1):
                d = sdf(x + 0.5, py)
                i = y * w + x
                inner = 0.5 - (d + hw)
                if inner > 0:
                    C[i] *= 1.0 - (1.0 if inner >= 1 else inner)
                e = hw + 0.5 - abs(d)
                if e > 0:
                    e = 1.0 if e >= 1 else e
                    if e > C[i]:
                        C[i] = e

    def stroke(self, pts, width=None, closed=False):
        """A polyline with round joins and caps."""
        hw = (width or self.width) / 2.0
        segs = list(zip(pts[:-1], pts[1:]))
        if closed:
            segs.append((pts[-1], pts[0]))
        C, w = self.cov, self.w
        for (ax, ay), (bx, by) in segs:
            x0 = max(0, int(min(ax, bx) - hw - 2))
            x1 = min(self.w, int(max(ax, bx) + hw + 3))
            y0 = max(0, int(min(ay, by) - hw - 2))
            y1 = min(self.h, int(max(ay, by) + hw + 3))
            vx, vy = bx - ax, by - ay
            ll = vx * vx + vy * vy or 1e-9
            for y in range(y0, y1):
                py = y + 0.5 - ay
                for x in range(x0, x1):
                    px = x + 0.5 - ax
                    t = (px * vx + py * vy) / ll
                    t = 0.0 if t < 0 else 1.0 if t > 1 else t
                    dx, dy = px - vx * t, py - vy * t
                    e = hw + 0.5 - math.sqrt(dx * dx + dy * dy)
                    if e > 0:
                        i = y * w + x
                        e = 1.0 if e >= 1 else e
                        if e > C[i]:
                            C[i] = e

    def dot(self, cx, cy, r):
        self.region(sd_circle(cx, cy, r), (cx - r, cy - r, cx + r, cy + r), width=0.01)
        C, w = self.cov, self.w
        for y in range(max(0, int(cy - r - 2)), min(self.h, int(cy + r + 3))):
            for x in range(max(0, int(cx - r - 2)), min(self.w, int(cx + r + 3))):
                c = cover(math.hypot(x + 0.5 - cx, y + 0.5 - cy) - r)
                i = y * w + x
                if c > C[i]:
                    C[i] = c

    def save(self, path, color=(0.08, 0.07, 0.1)):
        n = self.w * self.h
        out = bytearray(n * 4)
        r, g, b = (int(v * 255 + 0.5) for v in color)
        for i in range(n):
            out[i * 4] = r
            out[i * 4 + 1] = g
            out[i * 4 + 2] = b
            out[i * 4 + 3] = int(clamp(self.cov[i]) * 255 + 0.5)
        write_png(path, self.w, self.h, out)


def bezier(p0, p1, p2, p3=None, steps=16):
    """Points along a quadratic (three points) or cubic (four points) Bezier curve."""
    out = []
    for k in range(steps + 1):
        t = k / steps
        u = 1 - t
        if p3 is None:
            x = u * u * p0[0] + 2 * u * t * p1[0] + t * t * p2[0]
            y = u * u * p0[1] + 2 * u * t * p1[1] + t * t * p2[1]
        else:
            x = u ** 3 * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t ** 3 * p3[0]
            y = u ** 3 * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t ** 3 * p3[1]
        out.append((x, y))
    return out


def arc(cx, cy, rx, ry, a0, a1, steps=24):
    return [(cx + rx * math.cos(a0 + (a1 - a0) * k / steps), cy + ry * math.sin(a0 + (a1 - a0) * k / steps))
            for k in range(steps + 1)]


def bbox_of(pts, pad=0.0):
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    return (min(xs) - pad, min(ys) - pad, max(xs) + pad, max(ys) + pad)


def contact_sheet(paths, out_path, cell=160, cols=8, bg=(0.86, 0.84, 0.9)):
    """Tiles PNGs (scaled down by nearest/box sampling) on a checker for looking at them."""
    rows = (len(paths) + cols - 1) // cols
    W, H = cols * cell, rows * cell
    buf = bytearray(W * H * 4)
    for y in range(H):
        for x in range(W):
            chk = ((x // 12) + (y // 12)) % 2
            v = [int(c * 255 * (1.0 if chk else 0.93)) for c in bg]
            i = (y * W + x) * 4
            buf[i:i + 4] = bytes((v[0], v[1], v[2], 255))
    for k, p in enumerate(paths):
        w, h, px = read_png(p)
        s = max(w, h) / (cell - 8)
        s = max(s, 1.0 / 2)
        ox, oy = (k % cols) * cell + (cell - int(w / s)) // 2, (k // cols) * cell + (cell - int(h / s)) // 2
        for y in range(int(h / s)):
            for x in range(int(w / s)):
                # box filter over the source footprint
                sx0, sy0 = int(x * s), int(y * s)
                sx1, sy1 = max(sx0 + 1, int((x + 1) * s)), max(sy0 + 1, int((y + 1) * s))
                acc = [0, 0, 0, 0]
                cnt = 0
                for yy in range(sy0, min(h, sy1)):
                    for xx in range(sx0, min(w, sx1)):
                        j = (yy * w + xx) * 4
                        a = px[j + 3]
                        acc[0] += px[j] * a
                        acc[1] += px[j + 1] * a
                        acc[2] += px[j + 2] * a
                        acc[3] += a
                        cnt += 1
                i = ((oy + y) * W + ox + x) * 4
                a = acc[3] / (cnt * 255.0)
                for c in range(3):
                    src = acc[c] / acc[3] if acc[3] else 0
                    buf[i + c] = int(src * a + buf[i + c] * (1 - a))
    write_png(out_path, W, H, buf)
