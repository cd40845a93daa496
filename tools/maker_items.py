"""Item, mini item, coin and collection sprites for tools/gen_maker_content.py.

Items are glossy stickers: a deep outline of the fill's own hue, a soft pillow shading lit
from the top left, and a wet highlight. Mini items are white so the spawner's random
palette can tint them. Each sprite is drawn by one function from fixed numbers only.
"""
import math
import os
import random

import pictlib as P

S = 128  # item sprite side
M = 64   # mini item side


def sticker(cv, sdf, bbox, base, ow=4.0, bevel=12.0, glint=0.5, outline=None, top=None, bottom=None,
            shine=26.0, flat=0.0):
    """Outline ring first, then the shaded fill over it."""
    oc = outline if outline is not None else P.darker(base)
    x0, y0, x1, y1 = bbox
    if ow > 0:
        cv.paint(P.sd_offset(sdf, ow), oc, (x0 - ow, y0 - ow, x1 + ow, y1 + ow))
    cv.paint(sdf, P.puffy(sdf, base, bevel, glint, shine, top=top, bottom=bottom, y0=y0, y1=y1, flat=flat), bbox)


def flat(cv, sdf, bbox, col, alpha=1.0):
    cv.paint(sdf, col, bbox, alpha)


def shine(cv, cx, cy, a, b, ang=-0.6, alpha=0.8):
    P.gloss_spot(cv, cx, cy, a, b, ang=ang, alpha=alpha, soft=0.5)


def sd_wedge(cx, cy, r, a0, half, gap=0.0):
    """A pie slice of radius r centred on angle a0, its straight sides pulled in by gap."""
    ca, sa = math.cos(a0), math.sin(a0)
    c1 = (math.cos(half), math.sin(half))

    def d(x, y):
        dx, dy = x - cx, y - cy
        u, v = dx * ca + dy * sa, abs(-dx * sa + dy * ca)
        circ = math.hypot(dx, dy) - r
        # distance to the side line through the origin at angle half (outside positive)
        side = u * c1[1] - v * c1[0]
        return max(circ, -side + gap, -u + gap * 0.5)
    return d


def wedge_points(cx, cy, r, a0, half, gap, steps=8):
    """A pie slice as a polygon, its sides pulled in by gap (so an outward offset of up to
    gap rounds it without touching its neighbours)."""
    apex = gap / math.sin(half)
    pts = [(cx + math.cos(a0) * apex, cy + math.sin(a0) * apex)]
    inner = half - math.asin(min(1.0, gap / r))
    for k in range(steps + 1):
        a = a0 - inner + 2 * inner * k / steps
        pts.append((cx + math.cos(a) * (r - gap), cy + math.sin(a) * (r - gap)))
    return pts


def seed_shape(cx, cy, ln, wd, ang):
    """A small teardrop (a seed) pointing along ang."""
    ex, ey = cx + math.cos(ang) * ln * 0.5, cy + math.sin(ang) * ln * 0.5
    bx, by = cx - math.cos(ang) * ln * 0.5, cy - math.sin(ang) * ln * 0.5
    return P.sd_smooth_union(wd * 0.8, P.sd_circle(bx, by, wd), P.sd_circle(ex, ey, wd * 0.35))


# ---------------------------------------------------------------------------------------
# Items 0..23


def item_star(cv):
    base = P.hexc("#ffd54a")
    sdf = P.sd_polygon(P.star_points(64, 68, 47, 22), 6)
    sticker(cv, sdf, (8, 10, 120, 118), base, ow=4.5, bevel=14, top=P.hexc("#ffe680"), bottom=P.hexc("#ffb627"))
    shine(cv, 52, 44, 12, 5, ang=-0.9)
    shine(cv, 40, 62, 3, 3, alpha=0.7)


def item_heart(cv):
    sdf = P.sd_heart(64, 60, 88)
    sticker(cv, sdf, (10, 12, 118, 116), P.hexc("#ff5c8a"), ow=4.5, bevel=16,
            top=P.hexc("#ff7fa6"), bottom=P.hexc("#f23d70"))
    shine(cv, 42, 38, 13, 6, ang=-0.7)
    shine(cv, 84, 36, 5, 3, ang=-0.2, alpha=0.6)


def item_bead(cv):
    outer = P.sd_circle(64, 64, 46)
    hole = P.sd_circle(64, 64, 12)
    sdf = P.sd_sub(outer, hole)
    sticker(cv, sdf, (14, 14, 114, 114), P.hexc("#57b4ff"), ow=4.5, bevel=22, glint=0.7,
            top=P.hexc("#7fd0ff"), bottom=P.hexc("#3b82f0"))
    # the hole's inner wall, darker towards the top where the light cannot reach
    cv.paint(P.sd_sub(P.sd_circle(64, 64, 16), hole), lambda x, y, d: P.mix3(P.hexc("#1f4fa8"), P.hexc("#4a9be8"),
                                                                            P.clamp((y - 48) / 32)),
             (46, 46, 82, 82))
    shine(cv, 44, 36, 14, 6, ang=-0.75)
    shine(cv, 88, 88, 6, 3, ang=-0.75, alpha=0.35)


def fruit_slice(cv, peel, pith, flesh, flesh_in, seg=10):
    cx, cy = 64, 64
    sticker(cv, P.sd_circle(cx, cy, 52), (10, 10, 118, 118), peel, ow=4.5, bevel=8, glint=0.35)
    flat(cv, P.sd_circle(cx, cy, 45), (0, 0, 128, 128), pith)
    for k in range(seg):
        a = 2 * math.pi * k / seg - math.pi / 2
        # shrink then grow back: the segment keeps its size with rounded corners
        w = P.sd_offset(P.sd_polygon(wedge_points(cx, cy, 42, a, math.pi / seg, 3.4)), 3.0)
        col = P.puffy(w, flesh, 7, 0.45, 22)

        def c(x, y, d, col=col, a=a):
            r = math.hypot(x - cx, y - cy) / 41
            base = col(x, y, d)
            # juicy: paler towards the centre, with fine streaks along the segment
            t = P.smoothstep(0.15, 1.0, r)
            base = P.mix3(P.mix3(base, flesh_in, 0.6), base, t)
            across = (-(x - cx) * math.sin(a) + (y - cy) * math.cos(a)) / (r * 41 + 1)
            streak = 0.5 + 0.5 * math.cos(across * 14 + r * 3)
            return P.mix3(base, P.lighter(base, 0.35), streak ** 6 * 0.6 * t)
        cv.paint(w, c, (18, 18, 110, 110))
    flat(cv, P.sd_circle(cx, cy, 3.5), (56, 56, 72, 72), pith)
    shine(cv, 44, 30, 16, 5, ang=-0.55, alpha=0.7)


def item_orange(cv):
    fruit_slice(cv, P.hexc("#ff9424"), P.hexc("#fff2d9"), P.hexc("#ffa126"), P.hexc("#ffc45a"))


def item_lemon(cv):
    fruit_slice(cv, P.hexc("#ffd93b"), P.hexc("#fffbe6"), P.hexc("#ffe84f"), P.hexc("#fff49a"), seg=9)


def item_kiwi(cv):
    cx, cy = 64, 64
    sticker(cv, P.sd_ellipse(cx, cy, 53, 47), (10, 16, 118, 112), P.hexc("#9c7a45"), ow=4, bevel=6, glint=0.2)
    flesh = P.sd_ellipse(cx, cy, 47, 41.5)

    def fc(x, y, d):
        r = math.hypot((x - cx) / 47, (y - cy) / 41.5)
        a = math.atan2(y - cy, x - cx)
        rays = 0.5 + 0.5 * math.cos(a * 22)
        c = P.mix3(P.hexc("#d7f08a"), P.hexc("#6fbf2a"), P.smoothstep(0.2, 0.95, r))
        c = P.mix3(c, P.lighter(c, 0.3), rays * P.smoothstep(0.3, 0.6, r) * (1 - P.smoothstep(0.8, 1, r)) * 0.35)
        return c
    cv.paint(flesh, fc, (14, 20, 114, 108))
    core = P.sd_ellipse(cx, cy, 15, 11)
    cv.paint(core, lambda x, y, d: P.mix3(P.hexc("#fffbe0"), P.hexc("#eaf5b5"), P.clamp(-d / 8)), (46, 50, 82, 78))
    for k in range(18):
        a = 2 * math.pi * k / 18 + (0.1 if k % 2 else -0.05)
        rr = 20 + (k % 3) * 1.5
        sx, sy = cx + math.cos(a) * rr * 1.12, cy + math.sin(a) * rr
        sd = seed_shape(sx, sy, 6.5, 2.1, a)
        cv.paint(sd, P.puffy(sd, P.hexc("#2a1e18"), 2.5, 0.6, 18), (sx - 6, sy - 6, sx + 6, sy + 6))
    shine(cv, 42, 34, 15, 5, ang=-0.5, alpha=0.65)


def sd_berry(cx, top, rx, h, steps=72):
    """A strawberry outline: round shoulders narrowing to a soft point (exact distance to a
    fine polygon, so the narrow tip anti-aliases as well as the rest)."""
    cy = top + h * 0.42
    pts = []
    for k in range(steps):
        a = 2 * math.pi * k / steps
        s = math.sin(a)
        ry = h * 0.42 if s < 0 else h * 0.58
        y = cy + ry * s
        t = P.clamp((y - top) / h)
        w = rx * (1.0 - 0.7 * P.smoothstep(0.3, 1.0, t) ** 1.2)
        pts.append((cx + w * math.cos(a), y))
    return P.sd_polygon(pts)


def item_strawberry(cv):
    # a cross-section: red rim, paler flesh, a white core with veins fanning from the top
    cx = 64
    body = sd_berry(cx, 18, 50, 100)
    sticker(cv, body, (8, 14, 120, 122), P.hexc("#ff3b5c"), ow=4.5, bevel=8, glint=0.35,
            top=P.hexc("#ff5470"), bottom=P.hexc("#e8213f"))
    inner = P.sd_offset(body, -7)

    def ic(x, y, d):
        t = P.clamp(-d / 22)
        return P.mix3(P.hexc("#ff5f78"), P.hexc("#ffc2cb"), t ** 0.9)
    cv.paint(inner, ic, (16, 20, 112, 116))
    core = P.sd_smooth_union(8, P.sd_segment(cx, 36, cx, 86, 4), P.sd_ellipse(cx, 48, 11, 15))
    flat(cv, core, (40, 24, 88, 96), P.hexc("#fff6f4"), 0.92)
    for s in (-1, 1):
        for k, yy in enumerate((44, 58, 72)):
            ln = P.sd_segment(cx, yy, cx + s * (26 - k * 5), yy + 16 - k * 3, 1.7)
            flat(cv, ln, (14, yy - 4, 114, yy + 22), P.hexc("#fff0f0"), 0.8)
    for sx, sy in ((28, 42), (42, 30), (64, 27), (86, 30), (100, 42), (26, 62), (102, 62), (36, 82), (92, 82),
                   (48, 98), (80, 98), (64, 110)):
        a = math.atan2(sy - 60, sx - cx)
        sd = seed_shape(sx, sy, 5.5, 1.9, a)
        cv.paint(sd, P.puffy(sd, P.hexc("#ffe066"), 2, 0.5, 14), (sx - 6, sy - 6, sx + 6, sy + 6))
    leaves = P.sd_union(*[P.sd_ellipse(cx + dx, 20 + abs(dx) * 0.12, 12, 6.5) for dx in (-15, 0, 15)])
    sticker(cv, leaves, (32, 10, 96, 34), P.hexc("#4cc35a"), ow=3.5, bevel=5, outline=P.hexc("#1f7a34"))
    sticker(cv, P.sd_segment(cx, 7, cx + 2, 17, 3.2), (56, 2, 72, 24), P.hexc("#3aa34a"), ow=2.5, bevel=3,
            outline=P.hexc("#1f7a34"))
    shine(cv, 34, 40, 9, 3.5, ang=-1.0, alpha=0.6)


def item_watermelon(cv):
    cx, cy = 64, 34
    rind = P.sd_intersect(P.sd_circle(cx, cy, 56), P.sd_box(cx, cy + 40, 70, 40))
    rind = P.sd_offset(P.sd_offset(rind, 3), -3)
    sticker(cv, rind, (4, 30, 124, 94), P.hexc("#3cb64b"), ow=4.5, bevel=6, glint=0.3,
            outline=P.hexc("#1d6b2a"))
    white = P.sd_intersect(P.sd_circle(cx, cy, 48), P.sd_box(cx, cy + 40, 70, 39))
    flat(cv, white, (10, 30, 118, 86), P.hexc("#effbe1"))
    flesh = P.sd_intersect(P.sd_circle(cx, cy, 43), P.sd_box(cx, cy + 40, 70, 38))
    flesh = P.sd_offset(P.sd_offset(flesh, 1.5), -1.5)
    cv.paint(flesh, P.puffy(flesh, P.hexc("#ff4d6a"), 7, 0.3, 16, top=P.hexc("#ff6b80"), bottom=P.hexc("#f2304f"),
                            y0=36, y1=78), (14, 32, 114, 80))
    for sx, sy, a in ((40, 46, 1.9), (56, 56, 1.7), (72, 56, 1.45), (88, 46, 1.25), (64, 42, 1.57), (48, 64, 1.8),
                      (80, 64, 1.35)):
        sd = seed_shape(sx, sy, 7, 2.4, a)
        cv.paint(sd, P.puffy(sd, P.hexc("#2b1d1d"), 2.4, 0.7, 16), (sx - 7, sy - 7, sx + 7, sy + 7))
    shine(cv, 36, 42, 14, 3.5, ang=0.35, alpha=0.55)


def item_shell(cv):
    cx, hy = 64, 108
    fan = P.sd_intersect(P.sd_circle(cx, 66, 50), sd_wedge(cx, hy, 100, -math.pi / 2, 0.95))
    bumps = [P.sd_circle(cx + math.cos(a) * 46, 66 + math.sin(a) * 46, 9)
             for a in [-math.pi / 2 + (k - 3) * 0.33 for k in range(7)]]
    body = P.sd_smooth_union(5, P.sd_union(fan, *bumps),
                             P.sd_box(cx, hy - 2, 18, 8, 4))
    base = P.hexc("#ffb0a0")

    def col(x, y, d, inner=P.puffy(lambda x, y: body(x, y), base, 10, 0.4, 20)):
        c = inner(x, y, d)
        a = math.atan2(y - hy, x - cx) + math.pi / 2
        ridge = 0.5 + 0.5 * math.cos(a * 21.5)
        k = ridge ** 2 * 0.22 * P.smoothstep(10, 40, hy - y)
        return (c[0] * (1 - k), c[1] * (1 - k * 1.2), c[2] * (1 - k))
    cv.paint(P.sd_offset(body, 4.5), P.darker(base, 0.55), (4, 4, 124, 124))
    cv.paint(body, col, (8, 8, 120, 120))
    for k in range(6):
        a = -math.pi / 2 + (k - 2.5) * 0.33
        ln = P.sd_segment(cx, hy - 8, cx + math.cos(a) * 50, hy - 8 + math.sin(a) * 80 * 0.62, 1.4)
        flat(cv, P.sd_intersect(ln, body), (10, 10, 118, 112), P.darker(base, 0.72), 0.7)
    shine(cv, 48, 34, 12, 4, ang=-0.45, alpha=0.7)


def item_flower(cv):
    cx, cy = 64, 64
    petals = [P.sd_ellipse(cx + math.cos(a) * 28, cy + math.sin(a) * 28, 22, 22)
              for a in [-math.pi / 2 + k * 2 * math.pi / 5 for k in range(5)]]
    allp = P.sd_union(*petals)
    base = P.hexc("#ff8fc8")
    cv.paint(P.sd_offset(allp, 4.5), P.darker(base, 0.55), (0, 0, 128, 128))
    for k, p in enumerate(petals):
        # each petal outlined thinly so they read as separate, drawn round the flower
        cv.paint(P.sd_offset(p, 1.6), P.darker(base, 0.7), (0, 0, 128, 128))
        cv.paint(p, P.puffy(p, base, 12, 0.35, 20, top=P.hexc("#ffb3da"), bottom=P.hexc("#ff6fb5"), y0=6, y1=122),
                 (0, 0, 128, 128))
    centre = P.sd_circle(cx, cy, 15)
    sticker(cv, centre, (46, 46, 82, 82), P.hexc("#ffd84a"), ow=2.5, bevel=8, outline=P.hexc("#d9901c"))
    for k in range(7):
        a = k * 2 * math.pi / 7
        flat(cv, P.sd_circle(cx + math.cos(a) * 8, cy + math.sin(a) * 8, 1.5), (50, 50, 78, 78), P.hexc("#e8a020"))
    shine(cv, 57, 57, 5, 2.5, ang=-0.7, alpha=0.8)
    shine(cv, 52, 18, 8, 3, ang=-0.3, alpha=0.6)


def item_moon(cv):
    sdf = P.sd_moon(60, 64, 48, 40, 24, ang=-0.5)
    sticker(cv, sdf, (8, 10, 120, 118), P.hexc("#ffe27a"), ow=4.5, bevel=12,
            top=P.hexc("#fff0a8"), bottom=P.hexc("#ffc83d"))
    # two tiny craters
    for x, y, r in ((30, 76, 5), (44, 98, 3.5)):
        c = P.sd_circle(x, y, r)
        flat(cv, c, (x - r - 2, y - r - 2, x + r + 2, y + r + 2), P.hexc("#f2b93a"), 0.8)
    shine(cv, 30, 40, 5, 11, ang=0.4, alpha=0.7)
    st = P.sd_polygon(P.star_points(98, 30, 13, 5.5), 1.5)
    sticker(cv, st, (84, 16, 112, 44), P.hexc("#fff3b0"), ow=2.5, bevel=4, outline=P.hexc("#d99a1c"))


def item_gem(cv):
    cx = 64
    top_y, mid_y, bot_y = 30, 52, 112
    pts = [(cx - 28, top_y), (cx + 28, top_y), (cx + 50, mid_y), (cx, bot_y), (cx - 50, mid_y)]
    body = P.sd_polygon(pts, 0)
    body_r = P.sd_offset(P.sd_polygon([(x + (cx - x) * 0.06, y + (60 - y) * 0.06) for x, y in pts]), 3)
    outline = P.hexc("#1f5fa8")
    cv.paint(P.sd_offset(body_r, 4.5), outline, (6, 20, 122, 122))
    facets = [
        ([(cx - 28, top_y), (cx + 28, top_y), (cx + 18, mid_y), (cx - 18, mid_y)], "#bdf3ff"),
        ([(cx - 28, top_y), (cx - 18, mid_y), (cx - 50, mid_y)], "#8fe3ff"),
        ([(cx + 28, top_y), (cx + 50, mid_y), (cx + 18, mid_y)], "#5cc8f5"),
        ([(cx - 50, mid_y), (cx - 18, mid_y), (cx, bot_y)], "#6fd6ff"),
        ([(cx - 18, mid_y), (cx + 18, mid_y), (cx, bot_y)], "#49b6f0"),
        ([(cx + 18, mid_y), (cx + 50, mid_y), (cx, bot_y)], "#2f8fe0"),
    ]
    for poly, hx in facets:
        f = P.sd_intersect(P.sd_polygon(poly), body_r)
        c = P.hexc(hx)
        cv.paint(f, lambda x, y, d, c=c: P.mix3(P.lighter(c, 0.25), c, P.clamp((y - top_y) / (bot_y - top_y))),
                 P.bbox_of(poly, 2))
    for a, b in (((cx - 28, top_y), (cx - 18, mid_y)), ((cx + 28, top_y), (cx + 18, mid_y)),
                 ((cx - 50, mid_y), (cx + 50, mid_y)), ((cx - 18, mid_y), (cx, bot_y)),
                 ((cx + 18, mid_y), (cx, bot_y))):
        ln = P.sd_intersect(P.sd_segment(a[0], a[1], b[0], b[1], 1.0), body_r)
        flat(cv, ln, P.bbox_of([a, b], 3), (1, 1, 1), 0.6)
    P.sparkle(cv, 44, 38, 12, alpha=0.95)
    P.sparkle(cv, 84, 78, 7, alpha=0.7)


def item_sprinkles(cv):
    cols = ["#ff5c8a", "#ffd54a", "#57b4ff", "#7ee07a", "#b98cff", "#ff9a3d", "#ffffff", "#ff5c8a"]
    spots = [(36, 38, 0.6), (80, 32, -0.4), (58, 62, 1.3), (96, 66, 0.2), (32, 84, -0.9), (70, 94, 0.7),
             (100, 100, -1.2), (46, 110, 0.1)]
    for (x, y, a), hx in zip(spots, cols):
        dx, dy = math.cos(a) * 12, math.sin(a) * 12
        sd = P.sd_segment(x - dx, y - dy, x + dx, y + dy, 6.5)
        base = P.hexc(hx)
        oc = P.darker(base, 0.55) if hx != "#ffffff" else P.hexc("#a0a0c0")
        sticker(cv, sd, (x - 20, y - 20, x + 20, y + 20), base, ow=3, bevel=6, outline=oc, glint=0.6)
        shine(cv, x - dx * 0.4 - 2, y - dy * 0.4 - 2, 5, 1.8, ang=a, alpha=0.75)


def item_butterfly(cv):
    cx = 64
    up = [P.sd_ellipse(cx + s * 27, 44, 26, 30) for s in (-1, 1)]
    lo = [P.sd_ellipse(cx + s * 22, 88, 18, 20) for s in (-1, 1)]
    wings = P.sd_union(*(up + lo))
    base = P.hexc("#b98cff")
    cv.paint(P.sd_offset(wings, 4.5), P.darker(base, 0.5), (0, 0, 128, 128))
    for w, t, b in ((lo[0], "#ff9ed2", "#ff6fb5"), (lo[1], "#ff9ed2", "#ff6fb5"),
                    (up[0], "#c9a6ff", "#9a6bff"), (up[1], "#c9a6ff", "#9a6bff")):
        cv.paint(P.sd_offset(w, 1.5), P.darker(base, 0.6), (0, 0, 128, 128))
        cv.paint(w, P.puffy(w, base, 10, 0.35, 20, top=P.hexc(t), bottom=P.hexc(b), y0=10, y1=110), (0, 0, 128, 128))
    for s in (-1, 1):
        sticker(cv, P.sd_circle(cx + s * 30, 42, 9), (cx + s * 30 - 12, 30, cx + s * 30 + 12, 54),
                P.hexc("#fff0a8"), ow=2, bevel=4, outline=P.hexc("#d99a1c"))
        sticker(cv, P.sd_circle(cx + s * 23, 92, 6), (cx + s * 23 - 9, 82, cx + s * 23 + 9, 102),
                P.hexc("#ffffff"), ow=2, bevel=3, outline=P.hexc("#c060a0"))
        ant = [(cx + s * 2, 34), (cx + s * 10, 18), (cx + s * 16, 12)]
        for (ax, ay), (bx, by) in zip(ant[:-1], ant[1:]):
            flat(cv, P.sd_segment(ax, ay, bx, by, 1.8), (0, 0, 128, 60), P.hexc("#3b2a55"))
        sticker(cv, P.sd_circle(cx + s * 16, 12, 4), (cx + s * 16 - 6, 6, cx + s * 16 + 6, 18), P.hexc("#5a3d80"),
                ow=0, bevel=3)
    body = P.sd_segment(cx, 38, cx, 100, 6)
    sticker(cv, body, (54, 28, 74, 110), P.hexc("#5a3d80"), ow=2.5, bevel=5, outline=P.hexc("#2a1a40"))
    shine(cv, 38, 28, 10, 4, ang=-0.5, alpha=0.7)
    shine(cv, 80, 28, 7, 3, ang=-0.5, alpha=0.5)


def item_candy(cv):
    cx, cy = 64, 64
    base = P.hexc("#ff7fb8")
    wr = [P.sd_polygon([(cx - 30, cy), (cx - 58, cy - 22), (cx - 52, cy), (cx - 58, cy + 22)], 3),
          P.sd_polygon([(cx + 30, cy), (cx + 58, cy - 22), (cx + 52, cy), (cx + 58, cy + 22)], 3)]
    for w in wr:
        sticker(cv, w, (0, 30, 128, 98), P.hexc("#ffc2de"), ow=4, bevel=5, outline=P.darker(base, 0.55))
    for s in (-1, 1):
        for k in (-1, 0, 1):
            ln = P.sd_segment(cx + s * 34, cy + k * 2, cx + s * 52, cy + k * 12, 1.1)
            flat(cv, ln, (0, 30, 128, 98), P.darker(P.hexc("#ffc2de"), 0.75), 0.7)
    ball = P.sd_circle(cx, cy, 30)
    inner = P.puffy(ball, base, 16, 0.6, 30)

    def bc(x, y, d):
        c = inner(x, y, d)
        a = math.atan2(y - cy, x - cx)
        r = math.hypot(x - cx, y - cy)
        stripe = math.sin(a * 3 + r * 0.14)
        if stripe > 0.25:
            w = P.clamp((stripe - 0.25) * 4)
            return P.mix3(c, P.lighter(c, 0.85), w)
        return c
    cv.paint(P.sd_offset(ball, 4.5), P.darker(base, 0.55), (26, 26, 102, 102))
    cv.paint(ball, bc, (30, 30, 98, 98))
    shine(cv, 52, 46, 10, 4, ang=-0.7, alpha=0.85)


def item_lollipop(cv):
    cx, cy = 64, 52
    stick = P.sd_segment(cx, 70, cx, 122, 4.5)
    sticker(cv, stick, (54, 64, 74, 126), P.hexc("#fdf6ee"), ow=3, bevel=4, outline=P.hexc("#b89c90"))
    ball = P.sd_circle(cx, cy, 44)
    cols = [P.hexc("#ff6fa8"), P.hexc("#fff2f7"), P.hexc("#7fd6ff"), P.hexc("#fff2f7")]
    sh = P.puffy(ball, (1, 1, 1), 18, 0.6, 30)

    def bc(x, y, d):
        a = math.atan2(y - cy, x - cx)
        r = math.hypot(x - cx, y - cy)
        t = (a / (2 * math.pi) + r / 22.0) % 1.0 * 4
        k = int(t)
        f = t - k
        f = P.smoothstep(0.42, 0.58, f)
        c = P.mix3(cols[k % 4], cols[(k + 1) % 4], f)
        s = sh(x, y, d)
        return (c[0] * s[0], c[1] * s[1], c[2] * s[2]) if s[0] < 1 else (
            c[0] + (1 - c[0]) * (s[0] - 1), c[1], c[2])
    cv.paint(P.sd_offset(ball, 4.5), P.hexc("#c2336e"), (14, 2, 114, 102))
    cv.paint(ball, bc, (18, 6, 110, 98))
    shine(cv, 44, 28, 14, 6, ang=-0.7, alpha=0.85)
    shine(cv, 82, 76, 6, 2.5, ang=-0.7, alpha=0.35)


def item_cherry(cv):
    for x, y in ((40, 88), (86, 92)):
        b = P.sd_circle(x, y, 24)
        sticker(cv, b, (x - 26, y - 26, x + 26, y + 26), P.hexc("#ff3350"), ow=4.5, bevel=14, glint=0.6,
                top=P.hexc("#ff5a6e"), bottom=P.hexc("#d81b3c"))
        shine(cv, x - 9, y - 10, 7, 3.5, ang=-0.7, alpha=0.85)
    stem1 = P.bezier((42, 66), (46, 40), (66, 18), steps=10)
    stem2 = P.bezier((86, 70), (80, 42), (66, 18), steps=10)
    for st in (stem1, stem2):
        for (ax, ay), (bx, by) in zip(st[:-1], st[1:]):
            cv.paint(P.sd_segment(ax, ay, bx, by, 4.6), P.hexc("#2d6b1e"), (0, 0, 128, 80))
    for st in (stem1, stem2):
        for (ax, ay), (bx, by) in zip(st[:-1], st[1:]):
            cv.paint(P.sd_segment(ax, ay, bx, by, 2.4), P.hexc("#6cbf3a"), (0, 0, 128, 80))
    leaf = P.sd_intersect(P.sd_circle(78, 30, 20), P.sd_circle(96, 4, 20))
    sticker(cv, leaf, (64, 4, 110, 40), P.hexc("#5fcf4f"), ow=3.5, bevel=6, outline=P.hexc("#2d6b1e"))
    flat(cv, P.sd_segment(70, 20, 98, 14, 1.0), (66, 8, 104, 26), P.hexc("#2d8b2a"), 0.6)


def item_rainbow(cv):
    cx, cy = 64, 92
    bands = ["#ff5c6c", "#ffa53d", "#ffe14d", "#6ede6a", "#57b4ff", "#a78bff"]
    outer = P.sd_intersect(P.sd_sub(P.sd_circle(cx, cy, 56), P.sd_circle(cx, cy, 22)), P.sd_box(cx, cy - 40, 70, 40))
    cv.paint(P.sd_offset(outer, 4.5), P.hexc("#6b3a8a"), (0, 26, 128, 96))
    for k, hx in enumerate(bands):
        r0 = 56 - k * 34 / len(bands)
        r1 = r0 - 34 / len(bands)
        band = P.sd_intersect(P.sd_sub(P.sd_circle(cx, cy, r0), P.sd_circle(cx, cy, r1)),
                              P.sd_box(cx, cy - 40, 70, 40))
        c = P.hexc(hx)
        cv.paint(band, lambda x, y, d, c=c: P.mix3(P.lighter(c, 0.2), c, P.clamp((y - 36) / 60)), (0, 30, 128, 96))
    for s in (-1, 1):
        x = cx + s * 39
        cl = P.sd_union(P.sd_circle(x - 10, 96, 10), P.sd_circle(x + 2, 90, 13), P.sd_circle(x + 13, 98, 9),
                        P.sd_box(x + 1, 101, 20, 6, 6))
        sticker(cv, cl, (x - 24, 74, x + 26, 110), (1, 1, 1), ow=4, bevel=8, outline=P.hexc("#8fa6d6"))
    shine(cv, 36, 50, 12, 3.5, ang=-0.9, alpha=0.6)


def item_cloud(cv):
    cl = P.sd_smooth_union(4, P.sd_circle(40, 72, 22), P.sd_circle(66, 56, 28), P.sd_circle(92, 70, 22),
                           P.sd_box(66, 82, 44, 16, 14))
    sticker(cv, cl, (10, 24, 118, 104), (1, 1, 1), ow=4.5, bevel=14, outline=P.hexc("#7f98d8"),
            top=(1, 1, 1), bottom=P.hexc("#dfe8ff"))
    # a sleepy cute face
    for x in (52, 80):
        flat(cv, P.sd_intersect(P.sd_sub(P.sd_circle(x, 70, 5.5), P.sd_circle(x, 67.5, 5.5)), P.sd_box(x, 74, 8, 4)),
             (x - 8, 62, x + 8, 80), P.hexc("#3d3d66"))
    flat(cv, P.sd_ellipse(44, 80, 5, 3), (36, 74, 52, 86), P.hexc("#ffa6c6"), 0.8)
    flat(cv, P.sd_ellipse(88, 80, 5, 3), (80, 74, 96, 86), P.hexc("#ffa6c6"), 0.8)
    flat(cv, P.sd_intersect(P.sd_sub(P.sd_circle(66, 76, 5), P.sd_circle(66, 73, 5)), P.sd_box(66, 80, 8, 4)),
         (58, 72, 74, 84), P.hexc("#3d3d66"))
    shine(cv, 54, 40, 11, 4, ang=-0.5, alpha=0.9)


def item_donut(cv):
    cx, cy = 64, 66
    dough = P.sd_sub(P.sd_ellipse(cx, cy, 54, 48), P.sd_ellipse(cx, cy - 2, 15, 12))
    sticker(cv, dough, (8, 16, 120, 116), P.hexc("#e9ad6e"), ow=4.5, bevel=16, glint=0.3, outline=P.hexc("#8a5426"))

    def icing_r(a):
        return 46 + 4 * math.sin(a * 7) + 2.5 * math.sin(a * 11 + 1)

    def icing(x, y):
        dx, dy = x - cx, (y - cy + 3) * 1.08
        r = math.hypot(dx, dy)
        return max(r - icing_r(math.atan2(dy, dx)), -(math.hypot(x - cx, (y - cy + 2) * 1.2) - 19))
    cv.paint(P.sd_offset(icing, 2.2), P.hexc("#c2336e"), (10, 10, 118, 112))
    cv.paint(icing, P.puffy(icing, P.hexc("#ff8fc0"), 10, 0.6, 30), (12, 12, 116, 110))
    rnd = random.Random(19)
    cols = ["#ffffff", "#ffd54a", "#57b4ff", "#7ee07a", "#b98cff"]
    placed = 0
    while placed < 16:
        a = rnd.random() * 2 * math.pi
        r = 25 + rnd.random() * 16
        x, y = cx + math.cos(a) * r, cy - 3 + math.sin(a) * r * 0.9
        ang = rnd.random() * math.pi
        dx, dy = math.cos(ang) * 3.5, math.sin(ang) * 3.5
        sd = P.sd_segment(x - dx, y - dy, x + dx, y + dy, 2.0)
        c = P.hexc(cols[placed % len(cols)])
        cv.paint(sd, P.puffy(sd, c, 2, 0.5, 16), (x - 7, y - 7, x + 7, y + 7))
        placed += 1
    shine(cv, 40, 36, 12, 4, ang=-0.6, alpha=0.8)


def item_pearl(cv):
    cx, cy, r = 64, 64, 44

    def col(x, y, d):
        dx, dy = (x - cx) / r, (y - cy) / r
        q = min(1.0, dx * dx + dy * dy)
        nz = math.sqrt(1 - q)
        diff = max(0.0, dx * P.LIGHT[0] + dy * P.LIGHT[1] + nz * P.LIGHT[2])
        c = P.mix3(P.hexc("#b9b0c9"), P.hexc("#fbf7fa"), diff ** 0.8)
        # the orient: pink and green sheen towards the rim
        a = math.atan2(dy, dx)
        irid = P.hsv(0.9 + 0.22 * math.sin(a * 2 + 0.5), 0.22, 1.0)
        k = q ** 1.5 * 0.7
        c = P.mix3(c, (c[0] * irid[0], c[1] * irid[1], c[2] * irid[2]), k)
        s = max(0.0, dx * P.HALF[0] + dy * P.HALF[1] + nz * P.HALF[2]) ** 50 * 0.8
        return (c[0] + (1 - c[0]) * s, c[1] + (1 - c[1]) * s, c[2] + (1 - c[2]) * s)
    sdf = P.sd_circle(cx, cy, r)
    cv.paint(P.sd_offset(sdf, 3.5), P.hexc("#8c7fa6"), (12, 12, 116, 116))
    cv.paint(sdf, col, (16, 16, 112, 112))
    shine(cv, 48, 42, 13, 7, ang=-0.7, alpha=0.9)
    shine(cv, 86, 88, 8, 3, ang=-0.7, alpha=0.45)


def item_starfish(cv):
    body = P.sd_offset(P.sd_polygon(P.star_points(64, 68, 44, 21)), 7)
    base = P.hexc("#ff9a5c")
    sticker(cv, body, (6, 8, 122, 122), base, ow=4.5, bevel=14, top=P.hexc("#ffb07a"), bottom=P.hexc("#ff7a3d"))
    for k in range(5):
        a = -math.pi / 2 + k * 2 * math.pi / 5
        for j, r in enumerate((12, 22, 32)):
            x, y = 64 + math.cos(a) * r, 68 + math.sin(a) * r
            rr = 3.4 - j * 0.6
            sd = P.sd_circle(x, y, rr)
            cv.paint(sd, P.puffy(sd, P.hexc("#ffe0c2"), 3, 0.5, 14), (x - 6, y - 6, x + 6, y + 6))
    sd = P.sd_circle(64, 68, 4)
    cv.paint(sd, P.puffy(sd, P.hexc("#ffe0c2"), 3, 0.5, 14), (58, 62, 70, 74))
    shine(cv, 48, 44, 9, 3.5, ang=-0.9, alpha=0.7)


def item_bow(cv):
    cx, cy = 64, 60
    base = P.hexc("#ff6fa8")
    loops = [P.sd_smooth_union(8, P.sd_ellipse(cx + s * 30, cy, 26, 22),
                               P.sd_polygon([(cx, cy - 8), (cx + s * 20, cy - 18), (cx + s * 20, cy + 18),
                                             (cx, cy + 8)])) for s in (-1, 1)]
    tails = [P.sd_offset(P.sd_polygon([(cx + s * 4, cy + 6), (cx + s * 22, cy + 50), (cx + s * 10, cy + 58),
                                       (cx + s * 4, cy + 48), (cx - s * 4, cy + 10)]), 2.5) for s in (-1, 1)]
    allb = P.sd_union(*(loops + tails))
    cv.paint(P.sd_offset(allb, 4.5), P.darker(base, 0.5), (0, 0, 128, 128))
    for t in tails:
        cv.paint(P.sd_offset(t, 1.4), P.darker(base, 0.65), (0, 0, 128, 128))
        cv.paint(t, P.puffy(t, P.hexc("#f25595"), 6, 0.3, 18), (0, 0, 128, 128))
    for lp in loops:
        cv.paint(P.sd_offset(lp, 1.4), P.darker(base, 0.65), (0, 0, 128, 128))
        cv.paint(lp, P.puffy(lp, base, 14, 0.45, 24, top=P.hexc("#ff94c0"), bottom=P.hexc("#f2508f"), y0=30, y1=86),
                 (0, 0, 128, 128))
    for s in (-1, 1):
        for k in (-1, 1):
            ln = P.sd_segment(cx + s * 14, cy + k * 4, cx + s * 34, cy + k * 10, 1.4)
            flat(cv, ln, (0, 30, 128, 90), P.darker(base, 0.72), 0.6)
        flat(cv, P.sd_circle(cx + s * 34, cy - 4, 3.5), (0, 40, 128, 80), (1, 1, 1), 0.9)
    knot = P.sd_box(cx, cy, 10, 13, 5)
    sticker(cv, knot, (50, 44, 78, 76), P.hexc("#ff85b5"), ow=2.5, bevel=6, outline=P.darker(base, 0.5))
    shine(cv, 36, 48, 9, 3.5, ang=-0.6, alpha=0.8)
    shine(cv, 60, 52, 3, 2, alpha=0.7)


def item_cupcake(cv):
    cx = 64
    cup = P.sd_offset(P.sd_polygon([(cx - 36, 68), (cx + 36, 68), (cx + 26, 118), (cx - 26, 118)]), 3)
    base = P.hexc("#57b4ff")

    def cc(x, y, d, sh=P.puffy(cup, base, 8, 0.3, 18)):
        c = sh(x, y, d)
        stripe = math.cos((x - cx) * 0.45 * (1 + (y - 68) / 120)) > 0.3
        return P.lighter(c, 0.25) if stripe else c
    cv.paint(P.sd_offset(cup, 4.5), P.darker(base, 0.5), (20, 60, 108, 124))
    cv.paint(cup, cc, (24, 64, 104, 122))
    cream = P.sd_smooth_union(6, P.sd_ellipse(cx, 66, 44, 14), P.sd_ellipse(cx, 50, 34, 14),
                              P.sd_ellipse(cx, 35, 22, 12), P.sd_circle(cx + 2, 22, 9))
    sticker(cv, cream, (16, 8, 112, 84), P.hexc("#ffe6f0"), ow=4.5, bevel=10, outline=P.hexc("#d86a9a"),
            top=(1, 1, 1), bottom=P.hexc("#ffc7dc"))
    for x, y, a, hx in ((44, 56, 0.6, "#ff5c8a"), (72, 44, -0.5, "#ffd54a"), (84, 62, 0.3, "#7ee07a"),
                        (58, 36, 1.2, "#b98cff"), (60, 64, -1.0, "#57b4ff")):
        dx, dy = math.cos(a) * 4, math.sin(a) * 4
        sd = P.sd_segment(x - dx, y - dy, x + dx, y + dy, 2.2)
        c = P.hexc(hx)
        cv.paint(sd, P.puffy(sd, c, 2, 0.5, 16), (x - 8, y - 8, x + 8, y + 8))
    ch = P.sd_circle(cx + 4, 10, 8)
    sticker(cv, ch, (cx - 6, 0, cx + 14, 20), P.hexc("#ff3350"), ow=3, bevel=5, outline=P.hexc("#8a1028"), glint=0.7)
    shine(cv, 50, 26, 8, 3, ang=-0.5, alpha=0.8)


ITEMS = [
    (0, "Star", item_star), (1, "Heart", item_heart), (2, "Bead", item_bead), (3, "OrangeSlice", item_orange),
    (4, "LemonSlice", item_lemon), (5, "KiwiSlice", item_kiwi), (6, "StrawberrySlice", item_strawberry),
    (7, "WatermelonSlice", item_watermelon), (8, "Shell", item_shell), (9, "Flower", item_flower),
    (10, "Moon", item_moon), (11, "Gem", item_gem), (12, "Sprinkles", item_sprinkles),
    (13, "Butterfly", item_butterfly), (14, "Candy", item_candy), (15, "Lollipop", item_lollipop),
    (16, "Cherries", item_cherry), (17, "Rainbow", item_rainbow), (18, "Cloud", item_cloud),
    (19, "Donut", item_donut), (20, "Pearl", item_pearl), (21, "Starfish", item_starfish),
    (22, "Bow", item_bow), (23, "Cupcake", item_cupcake),
]


def job_item(arg):
    root, k = arg
    num, name, fn = ITEMS[k]
    cv = P.Canvas(S, S)
    fn(cv)
    cv.save(os.path.join(root, "Items", "%d.png" % num))
    return "item %d %s" % (num, name)


# ---------------------------------------------------------------------------------------
# Mini items 110..119: white, tinted on the slime by the random palette

MINI_OUT = (0.66, 0.66, 0.72)


def mini(cv, sdf, bbox, bevel=5.0, ow=2.2, glint=0.7):
    sticker(cv, sdf, bbox, (1, 1, 1), ow=ow, bevel=bevel, glint=glint, outline=MINI_OUT,
            top=(1, 1, 1), bottom=(0.86, 0.86, 0.9), shine=20)


def mini_hex(cv):
    pts = [(32 + 24 * math.cos(a), 32 + 24 * math.sin(a)) for a in [math.pi / 6 + k * math.pi / 3 for k in range(6)]]
    cv.paint(P.sd_offset(P.sd_polygon(pts), 2.2), MINI_OUT, (4, 4, 60, 60))
    for k in range(6):
        a0, a1 = math.pi / 6 + k * math.pi / 3, math.pi / 6 + (k + 1) * math.pi / 3
        tri = [(32, 32), (32 + 24 * math.cos(a0), 32 + 24 * math.sin(a0)), (32 + 24 * math.cos(a1), 32 + 24 * math.sin(a1))]
        lit = 0.5 + 0.5 * math.cos((a0 + a1) / 2 + 2.2)
        v = 0.78 + 0.22 * lit
        cv.paint(P.sd_polygon(tri), (v, v, min(1.0, v + 0.03)), (4, 4, 60, 60))
    P.sparkle(cv, 24, 22, 9, alpha=0.95)


def mini_bead(cv):
    sd = P.sd_circle(32, 32, 22)
    mini(cv, sd, (8, 8, 56, 56), bevel=20)
    shine(cv, 25, 22, 7, 4, ang=-0.7, alpha=0.95)


def mini_sequin(cv):
    sd = P.sd_sub(P.sd_circle(32, 32, 25), P.sd_circle(32, 32, 5))
    cv.paint(P.sd_offset(sd, 2.2), MINI_OUT, (2, 2, 62, 62))

    def col(x, y, d):
        a = math.atan2(y - 32, x - 32)
        r = math.hypot(x - 32, y - 32)
        v = 0.8 + 0.2 * math.cos(2 * a + 0.9) + 0.04 * math.sin(r * 1.3)
        return (v, v, min(1.0, v + 0.03))
    cv.paint(sd, col, (4, 4, 60, 60))
    cv.paint(P.sd_sub(P.sd_circle(32, 32, 8), P.sd_circle(32, 32, 5)), (0.78, 0.78, 0.84), (20, 20, 44, 44))
    P.sparkle(cv, 20, 20, 9, alpha=0.95)


def mini_star(cv):
    sd = P.sd_polygon(P.star_points(32, 34, 24, 11), 2.5)
    mini(cv, sd, (4, 4, 60, 60), bevel=7)
    shine(cv, 26, 24, 5, 2.2, ang=-0.9, alpha=0.9)


def mini_heart(cv):
    sd = P.sd_heart(32, 30, 44)
    mini(cv, sd, (4, 4, 60, 60), bevel=9)
    shine(cv, 21, 20, 6, 3, ang=-0.7, alpha=0.9)


def mini_strip(cv):
    pts = P.bezier((10, 44), (22, 8), (42, 56), (54, 18), steps=24)
    # a ribbon: the spine widened, lit by its slope so it reads as curled
    for (ax, ay), (bx, by) in zip(pts[:-1], pts[1:]):
        cv.paint(P.sd_segment(ax, ay, bx, by, 7.2), MINI_OUT, (0, 0, 64, 64))
    for (ax, ay), (bx, by) in zip(pts[:-1], pts[1:]):
        slope = (by - ay) / (math.hypot(bx - ax, by - ay) or 1)
        v = 0.82 + 0.18 * -slope
        cv.paint(P.sd_segment(ax, ay, bx, by, 5.0), (v, v, min(1, v + 0.03)), (0, 0, 64, 64))


def mini_square(cv):
    sd = P.sd_box(32, 32, 19, 19, 2.5, ang=0.35)
    cv.paint(P.sd_offset(sd, 2.2), MINI_OUT, (2, 2, 62, 62))

    def col(x, y, d):
        # folded once along its diagonal: one half in light, one in shade
        v = 1.0 if (x - 32) * 0.8 + (y - 32) * -0.6 < 0 else 0.84
        return (v, v, min(1.0, v + 0.03))
    cv.paint(sd, col, (4, 4, 60, 60))


def mini_dot(cv):
    sd = P.sd_circle(32, 32, 20)
    mini(cv, sd, (10, 10, 54, 54), bevel=5, glint=0.4)
    flat(cv, P.sd_sub(P.sd_circle(32, 32, 15), P.sd_circle(32, 32, 13.8)), (14, 14, 50, 50), (0.82, 0.82, 0.88), 0.8)


def mini_diamond(cv):
    pts = [(32, 6), (54, 32), (32, 58), (10, 32)]
    cv.paint(P.sd_offset(P.sd_polygon(pts), 2.2), MINI_OUT, (2, 2, 62, 62))
    for tri, v in (([(32, 6), (54, 32), (32, 32)], 0.88), ([(32, 6), (32, 32), (10, 32)], 1.0),
                   ([(10, 32), (32, 32), (32, 58)], 0.92), ([(32, 32), (54, 32), (32, 58)], 0.78)):
        cv.paint(P.sd_polygon(tri), (v, v, min(1.0, v + 0.03)), (4, 4, 60, 60))
    P.sparkle(cv, 26, 22, 8, alpha=0.95)


def mini_flower(cv):
    pet = [P.sd_circle(32 + math.cos(a) * 13, 32 + math.sin(a) * 13, 10)
           for a in [-math.pi / 2 + k * 2 * math.pi / 5 for k in range(5)]]
    sd = P.sd_union(*pet)
    mini(cv, sd, (4, 4, 60, 60), bevel=6)
    flat(cv, P.sd_circle(32, 32, 6), (22, 22, 42, 42), (0.8, 0.8, 0.86))
    shine(cv, 30, 30, 2.5, 1.5, alpha=0.9)


MINI = [
    (110, "GlitterHex", mini_hex), (111, "TinyBead", mini_bead), (112, "Sequin", mini_sequin),
    (113, "StarSequin", mini_star), (114, "HeartSequin", mini_heart), (115, "ConfettiStrip", mini_strip),
    (116, "ConfettiSquare", mini_square), (117, "ConfettiDot", mini_dot), (118, "GlitterDiamond", mini_diamond),
    (119, "FlowerSequin", mini_flower),
]

# The spawner's palette for mini items (randomColors).
RANDOM_COLORS = ["#ff5c8a", "#ffa53d", "#ffe14d", "#7ee07a", "#3fd6c9", "#57b4ff", "#8a7dff", "#d47dff",
                 "#ff8fc8", "#ffffff", "#ffd54a", "#9ff0ff"]


def job_mini(arg):
    root, k = arg
    num, name, fn = MINI[k]
    cv = P.Canvas(M, M)
    fn(cv)
    cv.save(os.path.join(root, "Items", "%d.png" % num))
    return "mini %d %s" % (num, name)


# ---------------------------------------------------------------------------------------
# Coin and collection sprites


def draw_coin(cv, cx, cy, r):
    gold = P.hexc("#ffc933")
    deep = P.hexc("#a86a0c")
    cv.paint(P.sd_circle(cx, cy, r), deep, (cx - r, cy - r, cx + r, cy + r))
    rim = P.sd_circle(cx, cy, r - r * 0.07)
    cv.paint(rim, P.puffy(rim, gold, r * 0.22, 0.7, 30, top=P.hexc("#ffe27a"), bottom=P.hexc("#f0a820"),
                          y0=cy - r, y1=cy + r), (cx - r, cy - r, cx + r, cy + r))
    face = P.sd_circle(cx, cy, r * 0.72)
    # the recessed face is lit from the opposite side of the rim
    cv.paint(P.sd_offset(face, r * 0.03), P.hexc("#d08a14"), (cx - r, cy - r, cx + r, cy + r))

    def fc(x, y, d):
        t = P.clamp((x - cx + y - cy) / (2.4 * r) + 0.5)
        return P.mix3(P.hexc("#f7b52a"), P.hexc("#ffd95c"), t)
    cv.paint(face, fc, (cx - r, cy - r, cx + r, cy + r))
    star = P.sd_polygon(P.star_points(cx, cy + r * 0.04, r * 0.5, r * 0.22), r * 0.05)
    cv.paint(P.sd_offset(star, r * 0.04), P.hexc("#b8740e"), (cx - r, cy - r, cx + r, cy + r))
    cv.paint(star, P.puffy(star, P.hexc("#ffd23f"), r * 0.14, 0.8, 30, top=P.hexc("#fff0a0"),
                           bottom=P.hexc("#f5aa1e"), y0=cy - r * 0.5, y1=cy + r * 0.5),
             (cx - r, cy - r, cx + r, cy + r))
    # a diagonal glint across the whole coin
    disc = P.sd_circle(cx, cy, r - r * 0.07)

    def glint(x, y):
        if disc(x, y) > 0:
            return None
        u = (x - cx) * 0.7 + (y - cy) * 0.7 + r * 0.35
        k = max(0.0, 1.0 - abs(u) / (r * 0.16)) ** 1.5
        return (1, 1, 1, 0.32 * k) if k > 0 else None
    cv.paint_field(glint, (cx - r, cy - r, cx + r, cy + r))
    P.sparkle(cv, cx - r * 0.52, cy - r * 0.5, r * 0.3, alpha=0.95)


def extra_coin(root):
    cv = P.Canvas(128, 128)
    draw_coin(cv, 64, 64, 58)
    cv.save(os.path.join(root, "Coin.png"))


CUP_CARD = P.hexc("#fff4fa")
CUP_RIM = P.hexc("#ffb3d6")


def cup_card(cv, size):
    card = P.sd_box(size / 2, size / 2, size / 2 - 6, size / 2 - 6, 34)
    cv.paint(P.sd_offset(card, 2), P.hexc("#e7b8d3"), (0, 0, size, size))
    cv.paint(card, P.puffy(card, CUP_CARD, 14, 0.2, 20, top=(1, 1, 1), bottom=P.hexc("#ffe6f2"), y0=0, y1=size),
             (0, 0, size, size))
    return card


def cup_rim(cv, size, cx, cy, r):
    ring = P.sd_sub(P.sd_circle(cx, cy, r + 16), P.sd_circle(cx, cy, r))
    cv.paint(P.sd_offset(P.sd_circle(cx, cy + 3, r + 16), 3), (0.55, 0.35, 0.5), (0, 0, size, size), 0.18)
    cv.paint(P.sd_offset(ring, 2.5), P.darker(CUP_RIM, 0.62), (0, 0, size, size))
    cv.paint(ring, P.puffy(ring, CUP_RIM, 8, 0.7, 30, top=P.hexc("#ffc9e3"), bottom=P.hexc("#ff97c6"), y0=cy - r,
                           y1=cy + r), (0, 0, size, size))


def extra_cup(root):
    """The collection cup seen from above: a card holding a round slime tub. Cup.png is the
    cup's background (card, rim and the tub's empty floor); CupFront.png is the same card
    and rim with the window cut out and a wet glaze over it, meant to lie above the slime
    picture and its gradient overlay so both end at the tub's edge."""
    size = 256
    cx, cy, r = 128, 124, 84
    cv = P.Canvas(size, size)
    cup_card(cv, size)
    floor = P.sd_circle(cx, cy, r + 1)
    cv.paint(floor, lambda x, y, d: P.mix3(P.hexc("#f1dced"), P.hexc("#fff6fb"), P.clamp((y - cy + r) / (2 * r))),
             (0, 0, size, size))
    cup_rim(cv, size, cx, cy, r)
    cv.save(os.path.join(root, "Collection", "Cup.png"))

    front = P.Canvas(size, size)
    cup_card(front, size)
    # cut the window back out of the card
    win = P.sd_circle(cx, cy, r + 1)
    for i in range(size * size):
        x, y = i % size + 0.5, i // size + 0.5
        c = P.cover(-win(x, y))
        if c < 1:
            front.r[i] *= c
            front.g[i] *= c
            front.b[i] *= c
            front.a[i] *= c
    # inner shadow under the rim's top edge and the glaze highlights
    inner = P.sd_circle(cx, cy, r)

    def glaze(x, y):
        d = inner(x, y)
        if d > 0:
            return None
        top = P.smoothstep(-14, 0, d) * max(0.0, -(y - cy) / r) * 0.35
        return (0.35, 0.15, 0.3, top) if top > 0 else None
    front.paint_field(glaze, (0, 0, size, size))
    cup_rim(front, size, cx, cy, r)
    arc = P.sd_sub(P.sd_circle(cx, cy, r - 8), P.sd_circle(cx + 10, cy + 12, r - 10))
    front.paint(P.sd_intersect(arc, P.sd_box(cx - 40, cy - 50, 60, 50)), (1, 1, 1), (0, 0, size, size), 0.5)
    P.gloss_spot(front, cx + r * 0.5, cy + r * 0.55, 10, 4, ang=-0.8, alpha=0.45)
    front.save(os.path.join(root, "Collection", "CupFront.png"))

    # the entry that makes a new slime: the same tub, empty, with a plus in it
    ns = P.Canvas(size, size)
    cup_card(ns, size)
    ns.paint(floor, lambda x, y, d: P.mix3(P.hexc("#ecd3e6"), P.hexc("#fff3fa"), P.clamp((y - cy + r) / (2 * r))),
             (0, 0, size, size))
    cup_rim(ns, size, cx, cy, r)
    plus = P.sd_union(P.sd_box(cx, cy, 46, 14, 12), P.sd_box(cx, cy, 14, 46, 12))
    sticker(ns, plus, (cx - 50, cy - 50, cx + 50, cy + 50), P.hexc("#5fd38d"), ow=5, bevel=12,
            top=P.hexc("#7fe3a3"), bottom=P.hexc("#3fbf76"), outline=P.hexc("#23865a"))
    shine(ns, cx - 22, cy - 8, 12, 3.5, ang=0, alpha=0.7)
    shine(ns, cx - 6, cy - 32, 3, 8, ang=0, alpha=0.7)
    ns.save(os.path.join(root, "Collection", "NewSlime.png"))


def extra_sell(root):
    size = 96
    cv = P.Canvas(size, size)
    btn = P.sd_circle(48, 48, 40)
    cv.paint(P.sd_circle(48, 51, 44), (0.3, 0.2, 0.3), (0, 0, size, size), 0.18)
    sticker(cv, btn, (4, 4, 92, 92), P.hexc("#5fd38d"), ow=4, bevel=12, top=P.hexc("#8ae8a8"),
            bottom=P.hexc("#2fb36a"), outline=P.hexc("#1f7a4a"))
    draw_coin(cv, 48, 46, 25)
    cv.save(os.path.join(root, "Collection", "SellButton.png"))


EXTRAS = [("coin", extra_coin), ("cup", extra_cup), ("sell", extra_sell)]


def job_extra(arg):
    root, k = arg
    name, fn = EXTRAS[k]
    fn(root)
    return "extra " + name
