#!/usr/bin/env python3
"""Writes the drawing mode's pictures under assets/Drawing/: seven sets of colouring-in
outlines (black lines on transparency, closed shapes, 384 x 512 like the 3:4 canvas) and
the colour-mixing game's colour swatches with Catalogue.json listing their values.

Deterministic and pure standard library; pictures are drawn in parallel (at most four
processes). Usage: python3 tools/gen_drawing_content.py
"""
import json
import math
import multiprocessing
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pictlib as P  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "Drawing"))
W, H = 384, 512
LINE = 9.0
THIN = 6.5

# ---------------------------------------------------------------------------------------
# Shapes as (signed distance, bounding box) pairs


def C(cx, cy, r):
    return P.sd_circle(cx, cy, r), (cx - r, cy - r, cx + r, cy + r)


def E(cx, cy, a, b):
    return P.sd_ellipse(cx, cy, a, b), (cx - a, cy - b, cx + a, cy + b)


def R(cx, cy, hw, hh, r=0.0, ang=0.0):
    e = math.hypot(hw, hh)
    return P.sd_box(cx, cy, hw, hh, r, ang), (cx - e, cy - e, cx + e, cy + e)


def Poly(pts, r=0.0):
    return P.sd_offset(P.sd_polygon(pts), r), P.bbox_of(pts, r)


def U(*shapes):
    bb = (min(s[1][0] for s in shapes), min(s[1][1] for s in shapes),
          max(s[1][2] for s in shapes), max(s[1][3] for s in shapes))
    return P.sd_union(*[s[0] for s in shapes]), bb


def SU(k, *shapes):
    d, bb = U(*shapes)
    return P.sd_smooth_union(k, *[s[0] for s in shapes]), bb


def Sub(a, b):
    return P.sd_sub(a[0], b[0]), a[1]


def Cut(a, b):
    """a where b is: an intersection, bounded by a."""
    return P.sd_intersect(a[0], b[0]), a[1]


def wave_line(x0, x1, y, amp, n):
    return [(x0 + (x1 - x0) * k / (n * 8), y + amp * math.sin(k / 8 * 2 * math.pi)) for k in range(n * 8 + 1)]


class Pic(P.LineArt):
    def __init__(self):
        super().__init__(W, H, LINE)

    def add(self, shape, width=None):
        self.region(shape[0], shape[1], width)

    def line(self, pts, width=THIN):
        self.stroke(pts, width)

    def eye(self, x, y, r=9):
        self.dot(x, y, r)
        # a white catch-light keeps the eye cute and shows where to leave paper
        c = self.cov
        for yy in range(int(y - r), int(y + r) + 1):
            for xx in range(int(x - r), int(x + r) + 1):
                k = P.cover(math.hypot(xx + 0.5 - (x - r * 0.35), yy + 0.5 - (y - r * 0.35)) - r * 0.32)
                if k > 0:
                    c[yy * W + xx] *= 1 - k

    def smile(self, x, y, w, depth=0.5, width=THIN):
        self.line(P.arc(x, y - w * depth, w, w, math.pi * 0.2, math.pi * 0.8, 16), width)


# ---------------------------------------------------------------------------------------
# Animals


def pic_cat(p):
    p.add(Poly(P.bezier((262, 404), (350, 392), (356, 300), (320, 262), steps=16)
               + P.bezier((320, 262), (334, 300), (330, 370), (262, 382), steps=16)[1:], 0))
    p.add(SU(20, E(192, 380, 92, 84), R(192, 448, 92, 22, 20)))
    for s in (-1, 1):
        p.add(E(192 + s * 48, 452, 34, 22))
    for s in (-1, 1):
        p.add(Poly([(192 + s * 40, 142), (192 + s * 94, 88), (192 + s * 100, 176)], 6))
        p.line([(192 + s * 58, 140), (192 + s * 84, 116), (192 + s * 86, 156)], THIN)
    p.add(E(192, 204, 104, 88))
    p.eye(156, 196, 12)
    p.eye(228, 196, 12)
    p.add(Poly([(180, 226), (204, 226), (192, 240)], 3), THIN)
    p.line(P.arc(178, 240, 14, 12, 0.1, math.pi - 0.3, 10) [::-1], THIN)
    p.line(P.arc(206, 240, 14, 12, 0.3, math.pi - 0.1, 10), THIN)
    for s in (-1, 1):
        for k in (-1, 0, 1):
            p.line([(192 + s * 40, 232 + k * 8), (192 + s * 92, 222 + k * 16)], 5)
    p.add(E(192, 380, 44, 50), THIN)


def pic_bunny(p):
    for s in (-1, 1):
        ear = E(192 + s * 40, 110, 30, 80)
        p.add(ear)
        p.add(E(192 + s * 40, 118, 14, 58), THIN)
    p.add(SU(16, E(192, 400, 96, 82), R(192, 458, 90, 18, 16)))
    p.add(E(192, 404, 50, 56), THIN)
    for s in (-1, 1):
        p.add(E(192 + s * 56, 466, 38, 20))
        p.add(E(192 + s * 96, 356, 22, 36))
    p.add(E(192, 244, 94, 82))
    p.eye(156, 236, 11)
    p.eye(228, 236, 11)
    p.add(E(192, 266, 12, 8), THIN)
    p.line([(192, 274), (192, 288)], THIN)
    p.line(P.arc(178, 288, 14, 10, 0.2, math.pi - 0.2, 10), THIN)
    p.line(P.arc(206, 288, 14, 10, 0.2, math.pi - 0.2, 10), THIN)
    p.add(E(140, 278, 16, 10), 5)
    p.add(E(244, 278, 16, 10), 5)


def pic_bear(p):
    p.add(SU(18, E(192, 388, 108, 94), R(192, 456, 100, 20, 18)))
    p.add(E(192, 392, 58, 62), THIN)
    for s in (-1, 1):
        p.add(E(192 + s * 62, 462, 40, 26))
        p.add(E(192 + s * 62, 466, 18, 12), THIN)
        p.add(E(192 + s * 112, 352, 28, 44))
    for s in (-1, 1):
        p.add(C(192 + s * 78, 124, 38))
        p.add(C(192 + s * 78, 124, 20), THIN)
    p.add(E(192, 214, 112, 98))
    p.eye(150, 196, 11)
    p.eye(234, 196, 11)
    p.add(E(192, 250, 46, 34))
    p.add(E(192, 236, 16, 11))
    p.dot(192, 234, 9)
    p.line([(192, 246), (192, 262)], THIN)
    p.line(P.arc(176, 260, 16, 12, 0.2, math.pi - 0.2, 10), THIN)
    p.line(P.arc(208, 260, 16, 12, 0.2, math.pi - 0.2, 10), THIN)


def pic_duck(p):
    p.add(Poly(wave_line(20, 364, 450, 10, 4) + [(364, 500), (20, 500)], 0))
    body = SU(30, E(200, 360, 130, 78), Poly([(300, 310), (352, 262), (340, 340)], 12))
    p.add(body)
    p.add(Poly(P.bezier((130, 350), (200, 300), (280, 340), steps=12)
               + P.bezier((280, 340), (220, 400), (150, 390), steps=12)[1:], 0), THIN)
    p.add(C(140, 214, 74))
    p.add(Poly(P.bezier((60, 206), (20, 220), (40, 250), steps=10) + [(100, 250), (100, 208)], 4))
    p.line([(42, 234), (96, 232)], THIN)
    p.eye(150, 196, 11)
    p.add(E(176, 244, 18, 10), 5)


# ---------------------------------------------------------------------------------------
# Fruit


def leaf(p, x0, y0, x1, y1, bulge=0.45, vein=True):
    dx, dy = x1 - x0, y1 - y0
    nx, ny = -dy * bulge, dx * bulge
    mx, my = (x0 + x1) / 2, (y0 + y1) / 2
    pts = P.bezier((x0, y0), (mx + nx, my + ny), (x1, y1), steps=14) + \
        P.bezier((x1, y1), (mx - nx, my - ny), (x0, y0), steps=14)[1:-1]
    p.add(Poly(pts))
    if vein:
        p.line([(x0 + dx * 0.1, y0 + dy * 0.1), (x0 + dx * 0.8, y0 + dy * 0.8)], 5)


def pic_apple(p):
    p.add(Poly(P.bezier((192, 132), (194, 100), (212, 60), steps=8) + P.bezier((226, 64), (206, 100), (206, 134), steps=8), 4))
    body = SU(30, C(136, 290, 112), C(248, 290, 112), E(192, 370, 110, 88))
    p.add(Sub(body, E(192, 160, 30, 26)))
    leaf(p, 214, 118, 316, 82)
    p.line(P.arc(124, 262, 52, 70, math.pi * 1.05, math.pi * 1.35, 10), THIN)


def pic_pear(p):
    p.add(Poly([(188, 120), (196, 70), (210, 72), (202, 122)], 4))
    pts = []
    for k in range(96):
        a = 2 * math.pi * k / 96
        y = 290 - 170 * math.sin(a) if math.sin(a) > 0 else 290 - 150 * math.sin(a)
        t = P.clamp((y - 120) / 320)
        w = 60 + 82 * P.smoothstep(0.2, 0.75, t) - 12 * P.smoothstep(0.85, 1.0, t)
        pts.append((192 + w * math.cos(a), y))
    p.add(Poly(pts))
    leaf(p, 204, 96, 296, 70)
    p.line(P.arc(150, 330, 40, 80, math.pi * 0.95, math.pi * 1.25, 10), THIN)


def pic_strawberry(p):
    pts = []
    for k in range(96):
        a = 2 * math.pi * k / 96
        s = math.sin(a)
        y = 260 + (120 if s > 0 else 110) * s * (1.8 if s > 0 else 1.0)
        t = P.clamp((y - 150) / 330)
        w = 140 * (1.0 - 0.78 * P.smoothstep(0.25, 1.0, t) ** 1.2)
        pts.append((192 + w * math.cos(a), y))
    p.add(Poly(pts))
    for x, y in ((140, 230), (192, 214), (244, 230), (112, 290), (166, 280), (218, 280), (272, 290),
                 (140, 340), (192, 336), (244, 340), (164, 392), (220, 392), (192, 440)):
        p.add(E(x, y, 6, 10), 5)
    lv = []
    for k in range(5):
        a = math.pi + k * math.pi / 4
        lv.append(E(192 + math.cos(a) * 52, 166 + math.sin(a) * 18 + 8, 36, 14))
    p.add(U(*lv))
    p.add(R(192, 122, 8, 30, 6))


def pic_banana(p):
    outer = P.bezier((56, 150), (20, 440), (310, 490), (354, 292), steps=28)
    inner = P.bezier((338, 288), (240, 326), (148, 282), (106, 150), steps=28)
    p.add(Poly(outer + inner))
    p.add(Poly([(52, 150), (60, 110), (92, 110), (92, 152)], 5))
    p.add(Poly([(342, 284), (364, 290), (360, 312), (338, 306)], 3))
    p.line(P.bezier((80, 200), (80, 370), (230, 410), (326, 318), steps=20), THIN)


# ---------------------------------------------------------------------------------------
# Vehicles


def wheel(p, x, y, r):
    p.add(C(x, y, r))
    p.add(C(x, y, r * 0.45))
    p.dot(x, y, 5)


def pic_car(p):
    p.add(Poly([(20, 440), (364, 440), (364, 452), (20, 452)], 0), THIN)
    body = SU(14, R(192, 350, 170, 56, 40), Poly([(96, 300), (140, 210), (260, 210), (306, 300)], 16))
    p.add(body)
    p.add(Poly([(118, 292), (150, 226), (188, 226), (188, 292)], 8), THIN)
    p.add(Poly([(208, 292), (208, 226), (248, 226), (284, 292)], 8), THIN)
    p.line([(198, 300), (198, 396)], THIN)
    p.add(R(222, 326, 16, 5, 4), 5)
    p.add(E(352, 340, 12, 16), THIN)
    p.add(R(32, 344, 10, 12, 5), THIN)
    wheel(p, 104, 404, 44)
    wheel(p, 284, 404, 44)


def pic_sailboat(p):
    p.add(Poly(wave_line(0, 384, 430, 12, 4) + [(384, 512), (0, 512)], 0))
    p.add(Poly([(186, 80), (186, 350), (60, 350)], 8))
    p.add(Poly([(202, 110), (202, 350), (318, 350)], 8))
    p.add(Poly([(40, 370), (344, 370), (300, 440), (84, 440)], 10))
    p.add(R(194, 216, 5, 150, 3), THIN)
    p.add(Poly([(200, 60), (250, 76), (200, 94)], 4), THIN)
    for x in (130, 192, 254):
        p.add(C(x, 404, 14), THIN)
    p.line(wave_line(20, 160, 470, 6, 2), THIN)
    p.line(wave_line(220, 360, 488, 6, 2), THIN)


def pic_train(p):
    p.add(Poly([(10, 448), (374, 448), (374, 458), (10, 458)], 0), THIN)
    p.add(R(278, 258, 70, 90, 12))
    p.add(R(278, 162, 86, 16, 8))
    p.add(R(278, 236, 40, 36, 8), THIN)
    p.add(R(140, 330, 110, 58, 20))
    p.add(Poly([(70, 272), (62, 200), (118, 200), (110, 272)], 8))
    p.add(R(90, 192, 36, 12, 6))
    p.add(C(70, 150, 22), THIN)
    p.add(C(104, 118, 28), THIN)
    p.add(C(150, 96, 32), THIN)
    p.add(Poly([(14, 382), (30, 350), (30, 400)], 4))
    for x in (96, 190):
        p.add(R(x, 306, 10, 6, 3), 5)
    wheel(p, 96, 400, 40)
    wheel(p, 196, 400, 40)
    wheel(p, 300, 392, 48)
    p.line([(96, 400), (300, 392)], THIN)


def pic_bus(p):
    p.add(Poly([(10, 440), (374, 440), (374, 452), (10, 452)], 0), THIN)
    p.add(R(192, 300, 170, 110, 30))
    for k in range(4):
        p.add(R(68 + k * 72, 250, 26, 30, 8), THIN)
    p.add(R(338, 300, 18, 80, 8), THIN)
    p.line([(22, 330), (362, 330)], THIN)
    p.add(E(360, 370, 8, 12), THIN)
    p.add(R(192, 176, 60, 14, 8), THIN)
    wheel(p, 96, 410, 38)
    wheel(p, 288, 410, 38)


# ---------------------------------------------------------------------------------------
# Flowers


def stem(p, pts, w=18):
    p.add(Poly(pts + [(x + w, y) for x, y in reversed(pts)], 3))


def pic_tulip(p):
    stem(p, P.bezier((184, 480), (176, 380), (188, 260), steps=12), 16)
    leaf(p, 190, 470, 90, 300, 0.35)
    leaf(p, 198, 470, 310, 330, 0.32)
    cup = Poly(P.bezier((110, 140), (90, 250), (130, 290), (192, 290), steps=16)
               + P.bezier((192, 290), (254, 290), (294, 250), (274, 140), steps=16)[1:]
               + [(236, 180), (192, 120), (148, 180)], 4)
    p.add(cup)
    p.add(Poly([(148, 180), (192, 120), (236, 180), (220, 250), (164, 250)], 10), THIN)


def pic_daisy(p):
    stem(p, P.bezier((184, 490), (170, 400), (196, 320), steps=12), 16)
    leaf(p, 190, 440, 300, 380, 0.35)
    leaf(p, 186, 470, 80, 420, 0.35)
    cx, cy = 192, 200
    for k in range(12):
        a = -math.pi / 2 + k * 2 * math.pi / 12
        p.add(Poly([(cx + math.cos(a + s) * r, cy + math.sin(a + s) * r)
                    for s, r in ((-0.16, 40), (-0.13, 110), (0.0, 130), (0.13, 110), (0.16, 40), (0.0, 30))], 10))
    p.add(C(cx, cy, 50))
    for k in range(7):
        a = k * 2 * math.pi / 7
        p.dot(cx + math.cos(a) * 26, cy + math.sin(a) * 26, 5)
    p.dot(cx, cy, 5)


def pic_sunflower(p):
    stem(p, [(184, 500), (184, 300)], 18)
    leaf(p, 192, 420, 316, 350, 0.38)
    leaf(p, 186, 390, 64, 330, 0.38)
    cx, cy = 192, 190
    for k in range(16):
        a = k * 2 * math.pi / 16 + 0.1
        tip = (cx + math.cos(a) * 150, cy + math.sin(a) * 150)
        l = (cx + math.cos(a - 0.18) * 70, cy + math.sin(a - 0.18) * 70)
        r = (cx + math.cos(a + 0.18) * 70, cy + math.sin(a + 0.18) * 70)
        p.add(Poly([l, (cx + math.cos(a - 0.09) * 128, cy + math.sin(a - 0.09) * 128), tip,
                    (cx + math.cos(a + 0.09) * 128, cy + math.sin(a + 0.09) * 128), r], 6))
    p.add(C(cx, cy, 76))
    p.add(C(cx, cy, 50), THIN)
    for k in range(10):
        a = k * 2 * math.pi / 10
        p.dot(cx + math.cos(a) * 63, cy + math.sin(a) * 63, 4.5)


def pic_flowerpot(p):
    for x, top, lean in ((118, 200, -40), (192, 140, 0), (266, 210, 40)):
        stem(p, P.bezier((x - 8, 370), (x - 8, 300), (x - 8 + lean, top + 40), steps=10), 14)
    leaf(p, 188, 320, 112, 280, 0.4)
    leaf(p, 196, 330, 276, 296, 0.4)
    for x, y, r in ((78, 220, 34), (192, 150, 40), (306, 230, 34)):
        petals = [C(x + math.cos(a) * r * 0.9, y + math.sin(a) * r * 0.9, r * 0.62)
                  for a in [-math.pi / 2 + k * 2 * math.pi / 5 for k in range(5)]]
        p.add(U(*petals))
        p.add(C(x, y, r * 0.45))
    p.add(Poly([(88, 380), (296, 380), (270, 490), (114, 490)], 10))
    p.add(R(192, 380, 118, 24, 10))


# ---------------------------------------------------------------------------------------
# Sea creatures


def bubbles(p, pts):
    for x, y, r in pts:
        p.add(C(x, y, r), THIN)


def pic_fish(p):
    p.add(Poly([(300, 250), (370, 180), (356, 256), (370, 330)], 10))
    p.add(Poly([(170, 180), (230, 120), (260, 196)], 10))
    p.add(Poly([(180, 320), (220, 370), (236, 316)], 8))
    body = Poly(P.bezier((40, 256), (90, 150), (260, 150), (318, 256), steps=20)
                + P.bezier((318, 256), (260, 362), (90, 362), (40, 256), steps=20)[1:-1])
    p.add(body)
    p.line(P.arc(150, 256, 50, 80, -0.9, 0.9, 14), THIN)
    p.eye(96, 236, 13)
    p.line(P.arc(60, 276, 14, 10, -0.9, 0.8, 8), THIN)
    for k in range(3):
        p.line(P.arc(220 + k * 30, 256, 22, 50, -0.7, 0.7, 10), 5)
    bubbles(p, [(70, 120, 18), (110, 76, 12), (60, 46, 9)])


def pic_octopus(p):
    for k in range(6):
        x = 72 + k * 48
        dirn = -1 if k < 3 else 1
        pts = []
        for j in range(30):
            t = j / 29
            pts.append((x - 22 + dirn * 36 * t + 12 * math.sin(t * 6 + k), 290 + 170 * t))
        back = []
        for j in range(29, -1, -1):
            t = j / 29
            wdt = 40 * (1 - t) + 10
            px, py = pts[j]
            back.append((px + wdt, py - 4 * t))
        p.add(Poly(pts + back, 6))
    p.add(SU(30, E(192, 210, 130, 130), R(192, 300, 140, 30, 28)))
    p.eye(150, 220, 16)
    p.eye(234, 220, 16)
    p.smile(192, 268, 26, 0.6)
    p.add(E(122, 262, 16, 10), 5)
    p.add(E(262, 262, 16, 10), 5)
    for x, y, r in ((150, 130, 12), (236, 120, 8), (210, 150, 6)):
        p.add(C(x, y, r), 5)


def pic_turtle(p):
    for s in (-1, 1):
        p.add(E(192 + s * 120, 200, 50, 26))
        p.add(E(192 + s * 110, 380, 46, 26))
    p.add(Poly([(180, 430), (192, 470), (204, 430)], 6))
    p.add(E(192, 114, 50, 56))
    p.eye(172, 104, 9)
    p.eye(212, 104, 9)
    p.smile(192, 134, 16)
    shell = E(192, 290, 136, 160)
    p.add(shell)
    hexa = [(192 + 50 * math.cos(a), 290 + 50 * math.sin(a)) for a in [k * math.pi / 3 for k in range(6)]]
    p.add(Poly(hexa, 4), THIN)
    for k in range(6):
        a = k * math.pi / 3
        x0, y0 = 192 + 54 * math.cos(a), 290 + 54 * math.sin(a)
        x1, y1 = 192 + 126 * math.cos(a) * 1.0, 290 + 150 * math.sin(a)
        p.line([(x0, y0), (x1, y1)], THIN)


def pic_crab(p):
    for s in (-1, 1):
        for k in range(3):
            x0 = 192 + s * 80
            p.line([(x0, 340 + k * 26), (x0 + s * 70, 360 + k * 34), (x0 + s * 90, 400 + k * 30)], 14)
        p.add(Poly([(192 + s * 90, 270), (192 + s * 112, 190), (192 + s * 132, 196), (192 + s * 112, 286)], 6))
        claw = Sub(C(192 + s * 120, 150, 48), Poly([(192 + s * 122, 146), (192 + s * 170, 70), (192 + s * 190, 124)]))
        p.add(claw)
        p.add(R(192 + s * 40, 200, 7, 40, 6), THIN)
        p.add(C(192 + s * 40, 150, 22))
        p.eye(192 + s * 40, 150, 10)
    p.add(E(192, 320, 130, 88))
    p.smile(192, 330, 30, 0.6)
    p.add(E(120, 318, 16, 10), 5)
    p.add(E(264, 318, 16, 10), 5)


# ---------------------------------------------------------------------------------------
# Space


def star(p, x, y, r, width=THIN):
    p.add(Poly(P.star_points(x, y, r, r * 0.45), 3), width)


def pic_rocket(p):
    p.add(Poly(P.bezier((150, 400), (150, 460), (192, 500), steps=10)
               + P.bezier((192, 500), (234, 460), (234, 400), steps=10)[1:], 4))
    p.add(Poly(P.bezier((170, 400), (170, 440), (192, 460), steps=8)
               + P.bezier((192, 460), (214, 440), (214, 400), steps=8)[1:], 4), THIN)
    for s in (-1, 1):
        p.add(Poly([(192 + s * 50, 290), (192 + s * 110, 360), (192 + s * 110, 420), (192 + s * 50, 380)], 8))
    body = Poly(P.bezier((192, 50), (290, 140), (260, 300), (242, 400), steps=22)
                + [(142, 400)] + P.bezier((142, 400), (124, 300), (94, 140), (192, 50), steps=22)[1:-1])
    p.add(body)
    p.add(Cut(Poly([(0, 150), (384, 150), (384, 160), (0, 160)]), body), THIN)
    p.add(C(192, 232, 42))
    p.add(C(192, 232, 28), THIN)
    p.add(R(192, 385, 56, 16, 8), THIN)
    star(p, 60, 90, 24)
    star(p, 330, 200, 18)
    star(p, 320, 60, 12)
    p.add(C(60, 300, 8), THIN)


def pic_planet(p):
    ring_back = Sub(E(192, 270, 176, 52), E(192, 270, 140, 30))
    p.add(Cut(ring_back, R(192, 200, 200, 70)))
    p.add(C(192, 256, 116))
    p.line(P.arc(192, 190, 110, 30, 0.35, math.pi - 0.35, 20), THIN)
    p.line(P.arc(192, 330, 90, 24, math.pi + 0.4, 2 * math.pi - 0.4, 20), THIN)
    ring_front = Sub(E(192, 270, 176, 52), E(192, 270, 140, 30))
    p.add(Cut(ring_front, R(192, 340, 200, 70)))
    star(p, 50, 70, 22)
    star(p, 330, 440, 26)
    star(p, 60, 440, 14)
    p.add(C(320, 80, 26))
    p.add(C(312, 74, 7), 5)
    p.add(C(330, 90, 5), 5)


def pic_ufo(p):
    for k, s in enumerate((-1, 0, 1)):
        p.add(Poly([(192 + s * 30 - 18, 330), (192 + s * 30 + 18, 330), (192 + s * 70 + 40, 470),
                    (192 + s * 70 - 40, 470)], 6), THIN)
    p.add(E(192, 206, 80, 76))
    p.add(E(192, 276, 170, 50))
    p.add(E(192, 300, 100, 26))
    p.line(P.arc(192, 206, 60, 56, math.pi * 1.15, math.pi * 1.45, 10), THIN)
    for k in range(5):
        x = 70 + k * 61
        p.add(C(x, 272, 13), THIN)
    # a small alien in the dome
    p.add(E(192, 216, 32, 30), THIN)
    p.eye(180, 212, 7)
    p.eye(204, 212, 7)
    for s in (-1, 1):
        p.line([(192 + s * 12, 188), (192 + s * 22, 164)], 5)
        p.add(C(192 + s * 22, 160, 7), 5)
    star(p, 50, 80, 20)
    star(p, 330, 60, 16)
    star(p, 340, 400, 12)


def pic_moon(p):
    p.add((P.sd_moon(180, 260, 150, 130, 70), (30, 110, 330, 410)))
    p.eye(80, 236, 10)
    p.line(P.arc(86, 290, 18, 12, 0.3, math.pi - 0.5, 10), THIN)
    p.add(E(62, 268, 11, 7), 5)
    for x, y, r in ((136, 146, 12), (130, 382, 14), (100, 340, 8)):
        p.add(C(x, y, r), THIN)
    star(p, 318, 92, 30)
    star(p, 330, 300, 22)
    star(p, 306, 446, 16)
    p.add(C(320, 210, 8), THIN)


# ---------------------------------------------------------------------------------------
# Sweets


def pic_cupcake(p):
    cup = Poly([(96, 300), (288, 300), (260, 470), (124, 470)], 12)
    p.add(cup)
    for k in range(1, 5):
        x0 = 96 + k * 38.4
        x1 = 124 + k * 27.2
        p.line([(x0, 310), (x1, 462)], THIN)
    p.add(SU(16, E(192, 296, 126, 34), E(192, 246, 104, 40), E(192, 196, 76, 38), E(192, 152, 46, 32)))
    p.line(P.arc(192, 270, 100, 26, 0.2, math.pi - 0.2, 16), THIN)
    p.line(P.arc(192, 222, 80, 22, 0.25, math.pi - 0.25, 16), THIN)
    p.add(C(192, 100, 30))
    p.line(P.bezier((200, 72), (210, 40), (240, 30), steps=8), THIN)
    for x, y, a in ((130, 262, 0.5), (250, 256, -0.4), (170, 206, -0.8), (228, 196, 0.7), (192, 160, 0.1),
                    (100, 290, -0.3), (284, 292, 0.4)):
        dx, dy = math.cos(a) * 10, math.sin(a) * 10
        p.add((P.sd_segment(x - dx, y - dy, x + dx, y + dy, 5), (x - 16, y - 16, x + 16, y + 16)), 5)


def pic_icecream(p):
    cone = Poly([(110, 250), (274, 250), (192, 490)], 10)
    p.add(cone)
    for k in range(-2, 4):
        for sgn in (-1, 1):
            x0 = 192 + sgn * (k * 40 - 20)
            band = P.sd_segment(x0, 250, x0 + sgn * 130, 500, 0.01)
            p.add((P.sd_intersect(band, cone[0]), cone[1]), 5)
    p.add(SU(12, C(192, 200, 88), Poly(wave_line(96, 288, 254, 10, 3) + [(288, 220), (96, 220)], 0)))
    p.add(SU(10, C(192, 112, 66), Poly(wave_line(126, 258, 150, 8, 2) + [(258, 120), (126, 120)], 0)))
    p.add(C(192, 40, 24))
    p.line(P.bezier((196, 18), (204, 4), (222, 0), steps=6), THIN)
    p.line(P.arc(150, 190, 30, 40, math.pi * 1.1, math.pi * 1.45, 8), THIN)


def pic_lollipop(p):
    p.add(R(192, 400, 14, 100, 10))
    p.add(C(192, 200, 130))
    pts = []
    for k in range(120):
        t = k / 119
        a = t * 5.2 * math.pi
        r = 12 + t * 104
        pts.append((192 + r * math.cos(a), 200 + r * math.sin(a)))
    p.line(pts, THIN)
    bow = [Poly([(192, 330), (130, 300), (122, 360)], 10), Poly([(192, 330), (254, 300), (262, 360)], 10)]
    for b in bow:
        p.add(b)
    p.add(C(192, 330, 18))


def pic_donut(p):
    outer = E(192, 270, 170, 150)
    p.add(Sub(outer, E(192, 262, 50, 40)))
    pts = []
    for k in range(120):
        a = 2 * math.pi * k / 120
        r = 1.0 + 0.06 * math.sin(a * 7) + 0.03 * math.sin(a * 11 + 1)
        pts.append((192 + 146 * r * math.cos(a), 258 + 126 * r * math.sin(a)))
    p.add(Sub(Poly(pts), E(192, 258, 64, 52)))
    p.add(E(192, 262, 50, 40))
    for x, y, a in ((110, 200, 0.5), (150, 160, -0.4), (230, 150, 0.3), (282, 200, -0.9), (300, 270, 0.2),
                    (100, 290, 1.2), (140, 340, -0.2), (232, 350, 0.7), (272, 320, -0.5), (192, 372, 0.1)):
        dx, dy = math.cos(a) * 12, math.sin(a) * 12
        p.add((P.sd_segment(x - dx, y - dy, x + dx, y + dy, 6), (x - 20, y - 20, x + 20, y + 20)), 5)


SETS = [
    ("Animals", [("Cat", pic_cat), ("Bunny", pic_bunny), ("Bear", pic_bear), ("Duck", pic_duck)]),
    ("Fruit", [("Apple", pic_apple), ("Pear", pic_pear), ("Strawberry", pic_strawberry), ("Banana", pic_banana)]),
    ("Vehicles", [("Car", pic_car), ("Sailboat", pic_sailboat), ("Train", pic_train), ("Bus", pic_bus)]),
    ("Flowers", [("Tulip", pic_tulip), ("Daisy", pic_daisy), ("Sunflower", pic_sunflower),
                 ("FlowerPot", pic_flowerpot)]),
    ("Sea", [("Fish", pic_fish), ("Octopus", pic_octopus), ("Turtle", pic_turtle), ("Crab", pic_crab)]),
    ("Space", [("Rocket", pic_rocket), ("Planet", pic_planet), ("Ufo", pic_ufo), ("Moon", pic_moon)]),
    ("Sweets", [("Cupcake", pic_cupcake), ("IceCream", pic_icecream), ("Lollipop", pic_lollipop),
                ("Donut", pic_donut)]),
]


def job_picture(arg):
    s, k = arg
    set_name, pics = SETS[s]
    name, fn = pics[k]
    p = Pic()
    fn(p)
    p.save(os.path.join(ROOT, "Pictures", set_name, name + ".png"))
    return "%s/%s" % (set_name, name)


# ---------------------------------------------------------------------------------------
# Colour-mixing swatches

MIX_COLORS = [
    ("Red", "#f23c3c"), ("Orange", "#ff8c1a"), ("Yellow", "#ffd91a"), ("Lime", "#9be02a"),
    ("Green", "#2fb84f"), ("Teal", "#19b5a5"), ("Sky", "#3fb4f2"), ("Blue", "#2f5bdb"),
    ("Violet", "#7b3fd6"), ("Pink", "#ff6fb0"), ("Magenta", "#d62fa0"), ("Brown", "#8a5530"),
    ("White", "#ffffff"), ("Black", "#232328"), ("Peach", "#ffb38a"), ("Mint", "#8ef0c8"),
]
SW = 128


def paint_drop(cv, color, size=SW):
    """A round blob of paint: a flat glossy dot with a thick rim so it reads as wet."""
    r = size * 0.4
    cx, cy = size / 2, size / 2 + 2
    shape = P.sd_smooth_union(6, P.sd_circle(cx, cy, r), P.sd_circle(cx + r * 0.62, cy + r * 0.64, r * 0.26),
                              P.sd_circle(cx - r * 0.78, cy - r * 0.5, r * 0.18))
    cv.paint(P.sd_offset(shape, 2.0), (0.0, 0.0, 0.0), (0, 0, size, size), 0.22)
    # white would leave the highlight invisible: keep it a shade under paper white
    body = tuple(min(c, 0.9) for c in color) if min(color) > 0.9 else color
    cv.paint(shape, P.puffy(shape, body, 10, 0.55, 30), (0, 0, size, size))
    P.gloss_spot(cv, cx - r * 0.35, cy - r * 0.42, r * 0.32, r * 0.14, ang=-0.6, alpha=0.8, soft=0.55)
    P.gloss_spot(cv, cx - r * 0.72, cy - r * 0.05, r * 0.06, r * 0.06, alpha=0.7, soft=0.5)


def job_swatch(k):
    if k < len(MIX_COLORS):
        name, hx = MIX_COLORS[k]
        cv = P.Canvas(SW, SW)
        paint_drop(cv, P.hexc(hx))
        cv.save(os.path.join(ROOT, "MixingColors", "Mix%d.png" % k))
        return "mix %d %s" % (k, name)
    if k == len(MIX_COLORS):
        # white and lightly shaded: the colour button tints it with its own colour
        cv = P.Canvas(SW, SW)
        paint_drop(cv, (1.0, 1.0, 1.0))
        cv.save(os.path.join(ROOT, "MixingColors", "Swatch.png"))
        return "mix swatch"
    # the selection marker drawn round the chosen colour
    cv = P.Canvas(SW, SW)
    ring = P.sd_sub(P.sd_circle(SW / 2, SW / 2 + 2, SW * 0.48), P.sd_circle(SW / 2, SW / 2 + 2, SW * 0.43))
    cv.paint(P.sd_offset(ring, 2), (0.25, 0.2, 0.35), (0, 0, SW, SW), 0.5)
    cv.paint(ring, P.puffy(ring, (1, 1, 1), 3, 0.6, 20), (0, 0, SW, SW))
    cv.save(os.path.join(ROOT, "MixingColors", "Selected.png"))
    return "mix selected"


def write_catalogue():
    cat = {
        "pictureSets": [
            {"index": i, "field": "pictureSet%d" % (i + 1), "folder": "Drawing/Pictures/%s/" % name,
             "pictures": [n for n, _ in pics]}
            for i, (name, pics) in enumerate(SETS)],
        "mixingColors": [
            {"index": k, "name": n, "hex": h, "rgba": [round(v, 4) for v in P.hexc(h)] + [1.0],
             "sprite": "Drawing/MixingColors/Mix%d" % k}
            for k, (n, h) in enumerate(MIX_COLORS)],
        "tintedSwatch": "Drawing/MixingColors/Swatch",
        "selectedMarker": "Drawing/MixingColors/Selected",
    }
    with open(os.path.join(ROOT, "Catalogue.json"), "w") as f:
        f.write(json.dumps(cat, indent=1) + "\n")


README = """# Drawing mode pictures

Generated by `tools/gen_drawing_content.py` (shared drawing code in `tools/pictlib.py`);
do not edit by hand, change the generator and run it again
(`python3 tools/gen_drawing_content.py`, about 15 s, same bytes every run). Resource paths
are relative to `assets/` and given without the extension. `Catalogue.json` holds the same
lists as the tables below.

## Picture sets (`pictureSet1` .. `pictureSet7`)

Colouring-in pages: near-black (#141219) anti-aliased outlines, 9 px for shapes and
6.5 px for details, on a transparent background, 384 x 512 (the drawing canvas's 3:4).
Every shape is closed, and shapes laid over others hide the lines beneath them, so each
area can be filled on its own. Set index i (0..6) is `pictureSet<i+1>`; the pictures of a
set are listed in slide order.

%(sets)s

## Colour-mixing colours (`MixingColors/`)

`Mix<k>` is a 128 x 128 glossy paint drop already in colour k, for cells that show the
colour as it is. `Swatch` is the same drop in near-white (0.9 grey, so its highlight shows) for a colour button whose sprite is
tinted with its colour (`Mode3_SelectColor.UpdateColor`); `Selected` is a white ring for
the selection marker (`activeColorSprite`). Use the values below for the records'
`color` (alpha 1).

%(colors)s
"""


def write_readme():
    sets = ["| set index | field | folder | pictures |", "|---|---|---|---|"]
    for i, (name, pics) in enumerate(SETS):
        sets.append("| %d | pictureSet%d | Drawing/Pictures/%s/ | %s |" % (i, i + 1, name,
                                                                        ", ".join(n for n, _ in pics)))
    cols = ["| index | name | hex | rgba |", "|---|---|---|---|"]
    for k, (n, h) in enumerate(MIX_COLORS):
        cols.append("| %d | %s | %s | (%s, 1) |" % (k, n, h, ", ".join("%.3f" % v for v in P.hexc(h))))
    with open(os.path.join(ROOT, "README.md"), "w") as f:
        f.write(README % {"sets": "\n".join(sets), "colors": "\n".join(cols)})


def run(job):
    fn, arg = job
    return fn(arg)


def main():
    only = sys.argv[1:]
    os.makedirs(os.path.join(ROOT, "MixingColors"), exist_ok=True)
    todo = []
    for s, (set_name, pics) in enumerate(SETS):
        os.makedirs(os.path.join(ROOT, "Pictures", set_name), exist_ok=True)
        todo += [(job_picture, (s, k)) for k in range(len(pics))]
    todo += [(job_swatch, k) for k in range(len(MIX_COLORS) + 2)]
    if only:
        todo = [j for j in todo if j[0].__name__ in only or (j[0] is job_picture and SETS[j[1][0]][0] in only)]
    with multiprocessing.get_context("spawn").Pool(4) as pool:
        for name in pool.imap(run, todo):
            print("wrote", name)
    write_catalogue()
    write_readme()


if __name__ == "__main__":
    main()
