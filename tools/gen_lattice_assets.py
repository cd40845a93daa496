#!/usr/bin/env python3
"""Generates the lattice slime's content: a swirled jelly texture and a soft squelch loop.

Deterministic (no randomness beyond a fixed-seed hash), pure standard library; the output
is committed so a build needs no generation step. Run from the repository root:
    python3 tools/gen_lattice_assets.py
"""
import math
import os
import struct
import wave
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")


def write_png(path, width, height, rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def hsv_to_rgb(h, s, v):
    i = int(h * 6) % 6
    f = h * 6 - math.floor(h * 6)
    p, q, t = v * (1 - s), v * (1 - s * f), v * (1 - s * (1 - f))
    return [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i]


def swirl_texture(size=256):
    # Bands of teal to violet twisted around the centre, with soft bubbles: enough hue and
    # brightness variation for a re-hue to keep, and detail for refraction to bend.
    rows = []
    bubbles = [((0.23 + 0.61 * ((k * 0.618) % 1)), (0.17 + 0.67 * ((k * 0.381) % 1)), 0.025 + 0.02 * (k % 3))
               for k in range(14)]
    for y in range(size):
        row = []
        for x in range(size):
            u, v = (x + 0.5) / size - 0.5, (y + 0.5) / size - 0.5
            r = math.hypot(u, v)
            a = math.atan2(v, u) + 7.0 * r
            band = 0.5 + 0.5 * math.sin(5 * a + 3 * math.cos(9 * r))
            hue = (0.50 + 0.22 * band) % 1.0
            sat = 0.55 + 0.3 * (1 - band)
            val = 0.62 + 0.3 * band
            for (bx, by, br) in bubbles:
                d = math.hypot(x / size - bx, y / size - by) / br
                if d < 1:
                    val = min(1.0, val + 0.35 * (1 - d * d))
                    sat *= 0.6 + 0.4 * d
            cr, cg, cb = hsv_to_rgb(hue, sat, val)
            row += [int(round(cr * 255)), int(round(cg * 255)), int(round(cb * 255)), 255]
        rows.append(row)
    return size, size, rows


def squelch_loop(path, rate=22050, seconds=1.0):
    # Low-passed noise with a slow wobble; a linear congruential generator keeps it fixed.
    n = int(rate * seconds)
    state, lp, out = 12345, 0.0, []
    for i in range(n):
        state = (1103515245 * state + 12345) & 0x7FFFFFFF
        noise = state / 0x3FFFFFFF - 1.0
        lp += 0.08 * (noise - lp)
        wobble = 0.55 + 0.45 * math.sin(2 * math.pi * 3 * i / n)
        out.append(int(max(-1.0, min(1.0, 2.2 * lp * wobble)) * 20000))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(struct.pack("<%dh" % n, *out))


def main():
    os.makedirs(os.path.join(ROOT, "DefaultTextures"), exist_ok=True)
    os.makedirs(os.path.join(ROOT, "LatticeLab"), exist_ok=True)
    write_png(os.path.join(ROOT, "DefaultTextures", "LatticeSwirl.png"), *swirl_texture())
    squelch_loop(os.path.join(ROOT, "LatticeLab", "SlimeMove.wav"))


if __name__ == "__main__":
    main()
