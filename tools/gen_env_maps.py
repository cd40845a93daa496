#!/usr/bin/env python3
"""Generates the small studio environment the jelly shader reflects, deterministically.

Writes:
  assets/Materials/Jelly/StudioEnv.png      128 x 128, the sharp reflection
  assets/Materials/Jelly/StudioEnvBlur.png   32 x 32, the same blurred, for broad sheen and
                                            the light the body gathers from all round

Mapping: the upper hemisphere (world +y, toward the camera that looks down on the slime)
as a paraboloid, u along world +x and v along world +z, which is up on the screen; the
image's top row is +z. A direction d maps to (d.x, d.z) / (1 + |d.y|) * 0.5 + 0.5; the
lower half is the same picture mirrored, which the shader darkens into the table.

Values are RGBM: colour times alpha times 8, so a softbox can be many times brighter than
the sky in 8-bit channels. The room: a soft lavender sky brightening to the zenith, a big
four-pane window up and to the left (the key, and the glint players recognise), a round
lamp down and to the right, a soft panel overhead for the crown's sheen, and two long strip
lights low on the left and right that draw streaks along the slime's rim.

Usage: python3 tools/gen_env_maps.py [repo root]
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pictlib import smoothstep, write_png  # noqa: E402

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
OUT = os.path.join(ROOT, "assets", "Materials", "Jelly")
RANGE = 8.0  # RGBM scale


def direction(u, v):
    """Inverse paraboloid: image coordinates (0..1, v up) to a unit direction, y >= 0."""
    px, pz = u * 2 - 1, v * 2 - 1
    r2 = px * px + pz * pz
    if r2 > 1:
        return None
    y = (1 - r2) / (1 + r2)
    s = 1 + y
    return px * s, y, pz * s


def angle_to(d, azimuth, elevation):
    """Angle in degrees between d and the direction at azimuth (from +x toward +z) and elevation."""
    a, e = math.radians(azimuth), math.radians(elevation)
    t = (math.cos(e) * math.cos(a), math.sin(e), math.cos(e) * math.sin(a))
    dot = max(-1.0, min(1.0, d[0] * t[0] + d[1] * t[1] + d[2] * t[2]))
    return math.degrees(math.acos(dot))


def local(d, azimuth, elevation):
    """d in degrees across and up from the centre of a panel facing down toward the slime."""
    a, e = math.radians(azimuth), math.radians(elevation)
    f = (math.cos(e) * math.cos(a), math.sin(e), math.cos(e) * math.sin(a))
    right = (-math.sin(a), 0.0, math.cos(a))
    up = (f[1] * right[2] - f[2] * right[1], f[2] * right[0] - f[0] * right[2], f[0] * right[1] - f[1] * right[0])
    x = sum(d[i] * right[i] for i in range(3))
    y = sum(d[i] * up[i] for i in range(3))
    z = sum(d[i] * f[i] for i in range(3))
    if z <= 0:
        return None
    return math.degrees(math.atan2(x, z)), math.degrees(math.atan2(y, z))


def radiance(d):
    x, y, z = d
    # Sky: lavender at the horizon, a cooler white above.
    k = smoothstep(0.0, 1.0, y)
    col = [0.62 + 0.22 * k, 0.58 + 0.26 * k, 0.70 + 0.22 * k]
    col = [c * (0.55 + 0.45 * k) for c in col]
    add = [0.0, 0.0, 0.0]

    def light(amount, tint):
        for i in range(3):
            add[i] += amount * tint[i]

    # The window: four panes with soft edges, up-left.
    p = local(d, 130.0, 52.0)
    if p:
        wx, wy = p
        inside = smoothstep(21.0, 18.5, abs(wx)) * smoothstep(16.0, 13.5, abs(wy))
        bars = smoothstep(1.2, 2.8, abs(wx)) * smoothstep(1.2, 2.8, abs(wy))
        light(7.0 * inside * (0.35 + 0.65 * bars), (1.0, 0.98, 0.95))
    # A broad, soft panel overhead, a little toward the window: the sheen on the crown that
    # every dent and ridge bends.
    o = local(d, 120.0, 78.0)
    if o:
        ox_, oy_ = o
        light(1.6 * smoothstep(26.0, 12.0, abs(ox_)) * smoothstep(20.0, 8.0, abs(oy_)), (1.0, 1.0, 1.0))
    # The round lamp, down-right.
    g = angle_to(d, -40.0, 38.0)
    light(5.0 * smoothstep(7.0, 4.5, g), (1.0, 0.94, 0.9))
    # Two long strips low on the sides, for streaks along the rim.
    for az in (175.0, 5.0):
        q = local(d, az, 16.0)
        if q:
            sx, sy = q
            light(3.2 * smoothstep(38.0, 30.0, abs(sx)) * smoothstep(3.2, 2.0, abs(sy)), (0.95, 0.97, 1.0))
    # A faint bounce from the room's far wall.
    light(0.25 * smoothstep(60.0, 20.0, angle_to(d, -100.0, 20.0)), (1.0, 0.85, 0.92))
    return [col[i] + add[i] for i in range(3)]


def encode(rgb):
    m = max(max(rgb) / RANGE, 1e-4)
    m = math.ceil(min(m, 1.0) * 255) / 255
    return [int(round(min(1.0, c / (m * RANGE)) * 255)) for c in rgb] + [int(round(m * 255))]


def render(size, samples):
    """Radiance per pixel, averaged over samples x samples points inside it."""
    img = []
    for j in range(size):
        row = []
        for i in range(size):
            acc, cnt = [0.0, 0.0, 0.0], 0
            for sj in range(samples):
                for si in range(samples):
                    u = (i + (si + 0.5) / samples) / size
                    v = 1 - (j + (sj + 0.5) / samples) / size  # top row is +z
                    d = direction(u, v)
                    if d is None:  # outside the disc: continue the horizon outward
                        px, pz = u * 2 - 1, v * 2 - 1
                        r = math.hypot(px, pz)
                        d = direction(0.5 + px / r * 0.4999, 0.5 + pz / r * 0.4999)
                    c = radiance(d)
                    for k in range(3):
                        acc[k] += c[k]
                    cnt += 1
            row.append([a / cnt for a in acc])
        img.append(row)
    return img


def blur(img, radius):
    """Separable box blur, three times (close to a Gaussian), clamped at the edges."""
    h, w = len(img), len(img[0])
    for _ in range(3):
        for axis in (0, 1):
            out = [[None] * w for _ in range(h)]
            for j in range(h):
                for i in range(w):
                    acc, cnt = [0.0, 0.0, 0.0], 0
                    for o in range(-radius, radius + 1):
                        jj, ii = (j, min(max(i + o, 0), w - 1)) if axis == 0 else (min(max(j + o, 0), h - 1), i)
                        c = img[jj][ii]
                        for k in range(3):
                            acc[k] += c[k]
                        cnt += 1
                    out[j][i] = [a / cnt for a in acc]
            img = out
    return img


def save(path, img):
    size = len(img)
    data = bytearray()
    for row in img:
        for c in row:
            data += bytes(encode(c))
    write_png(path, size, size, data)


def main():
    os.makedirs(OUT, exist_ok=True)
    sharp = render(128, 3)
    save(os.path.join(OUT, "StudioEnv.png"), sharp)
    small = [[[sum(sharp[j * 4 + a][i * 4 + b][k] for a in range(4) for b in range(4)) / 16 for k in range(3)]
              for i in range(32)] for j in range(32)]
    save(os.path.join(OUT, "StudioEnvBlur.png"), blur(small, 3))
    print("StudioEnv.png 128x128, StudioEnvBlur.png 32x32")


if __name__ == "__main__":
    main()
