#!/usr/bin/env python3
"""Writes the catalogues under assets/Catalogues/: the ready-made slimes (their records,
materials and preview pictures), the slime maker's choice records with their locks, the
colour-mixing colours, picture-set thumbnails for the drawing mode, the selection screen's
tab pictures and the drawing tools' icons, and Catalogue.json naming all of it for the
scene generator (tools/gen_play_scene.py, through tools/catalogue_scene.py).

Records follow the catalogue loaders' shape. Lock item numbers are fixed per catalogue
(ready slimes from 100, maker textures 200, gradients 300, items 400, sprinkles 500), so
an item bought once stays bought whatever is added later; the numbering of each list is
what the loaders' Set_LockItemIndex would give (record 0's index plus the position).

Reads assets/Maker/Catalogue.json and assets/Drawing/Catalogue.json. Deterministic and
pure standard library; the pictures are drawn by at most four processes from fixed numbers.
Usage: python3 tools/gen_catalogues.py
"""
import json
import math
import multiprocessing
import os
import random
import sys

TOOLS = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, TOOLS)
import gen_jelly_looks as J  # noqa: E402  (the jelly materials of the slime looks)
import gen_maker_content as MC  # noqa: E402  (the glossy slime blob of the maker's previews)
import pictlib as P  # noqa: E402

ASSETS = os.path.normpath(os.path.join(TOOLS, "..", "assets"))
OUT = os.path.join(ASSETS, "Catalogues")
REL = "Catalogues/"

# --- ready-made slimes -----------------------------------------------------------------------
#
# (file name, texture, tint or None, slime preset, mode, items, lock). Textures under
# DefaultTextures/ are already coloured; the maker's white ones take a tint. Items are item
# numbers (0..23, spread over the slime) or mini item numbers (-10..-19, a sprinkle of 300).
# Locks: None (open), ("shop", price) or ("video",). Prices sit between one and five
# minutes of kneading (about 3 coins a second at first, 8 once a knead lasts ten seconds).

READY = [
    ("BubblegumPop", "DefaultTextures/Bubblegum", None, 0, 1, -1, None),
    ("BlushMarble", "DefaultTextures/Marble", None, 1, 1, -1, None),
    ("OceanRipple", "DefaultTextures/Ocean", None, 6, 1, -1, None),
    ("HoneyDrip", "DefaultTextures/Honey", None, 4, 1, -1, ("shop", 100)),
    ("LemonadeFizz", "DefaultTextures/Lemonade", None, 11, 1, 4, ("shop", 120)),
    ("MintChip", "DefaultTextures/MintChip", None, 2, 1, -1, None),
    ("Galaxy", "DefaultTextures/Galaxy", None, 27, 1, -13, ("shop", 200)),
    ("Unicorn", "DefaultTextures/Unicorn", None, 18, 1, 17, ("video",)),
    ("BerryJam", "DefaultTextures/BerryJam", None, 20, 1, 6, ("shop", 150)),
    ("LavaLamp", "DefaultTextures/LavaLamp", None, 19, 10, -1, ("shop", 250)),
    ("CottonCandy", "DefaultTextures/CottonCandy", None, 12, 1, -11, None),
    ("SprinkleParty", "DefaultTextures/Sprinkles", None, 9, 1, -17, ("shop", 180)),
    ("HoloSwirl", "DefaultTextures/HolographicSwirl", None, 22, 1, -1, ("video",)),
    ("LiquidChrome", "DefaultTextures/Chrome", None, 21, 1, -1, ("shop", 300)),
    ("Aurora", "DefaultTextures/Aurora", None, 7, 1, -18, ("shop", 350)),
    ("NeonGlow", "DefaultTextures/Neon", None, 10, 10, -1, ("video",)),
    ("PastelClouds", "DefaultTextures/PastelClouds", None, 14, 1, 18, None),
    ("ButterWhip", "DefaultTextures/Butter", None, 26, 1, -1, None),
    ("CrystalCave", "DefaultTextures/Crystal", None, 16, 1, 11, ("shop", 400)),
    ("ToxicOoze", "DefaultTextures/SlimeOoze", None, 3, 1, -1, ("shop", 100)),
    ("PeachSorbet", "DefaultTextures/Peach", None, 24, 1, -1, ("shop", 160)),
    ("GrapeJelly", "DefaultTextures/GrapeJelly", None, 29, 1, -1, None),
    ("CandyStripes", "DefaultTextures/CandyStripes", None, 13, 1, 14, ("shop", 220)),
    ("CosmicDust", "DefaultTextures/CosmicDust", None, 25, 1, -12, ("video",)),
    ("FoamParty", "DefaultTextures/FluffyFoam", None, 5, 1, -1, ("shop", 280)),
    ("RainbowRibbons", "DefaultTextures/Rainbow", None, 17, 1, 1, ("video",)),
    ("GlitterBomb", "DefaultTextures/Glitter", None, 8, 1, -10, ("shop", 450)),
    ("MintCloud", "Maker/Textures/Cloud", "#8ef0c8", 15, 1, 9, ("shop", 130)),
    ("StrawberryMilk", "Maker/Textures/Pearl", "#ffb3cf", 23, 1, 16, None),
    ("StarryNight", "Maker/Textures/GalaxyWhite", "#5a63d8", 28, 1, 0, ("shop", 500)),
]

READY_LOCK_BASE = 100
TEXTURE_LOCK_BASE = 200
GRADIENT_LOCK_BASE = 300
ITEM_LOCK_BASE = 400
SPRINKLE_LOCK_BASE = 500

# The maker's choices that are locked, by position in their list.
TEXTURE_LOCKS = {8: ("shop", 150), 10: ("shop", 300), 11: ("video",), 12: ("shop", 200)}
GRADIENT_LOCKS = {4: ("shop", 120), 5: ("video",), 6: ("shop", 200), 7: ("shop", 250)}
ITEM_LOCKS = {13: ("shop", 60), 14: ("shop", 80), 16: ("shop", 100), 17: ("video",), 19: ("shop", 120),
              21: ("shop", 150), 22: ("video",), 24: ("shop", 150)}
SPRINKLE_LOCKS = {6: ("shop", 90), 7: ("video",), 9: ("shop", 140), 10: ("video",)}

# Each maker texture's preset (as the maker content has chosen them) and whether its extra
# effects stay on.
TEXTURE_PRESETS = {
    "Marble": (0, False), "Glitter": (18, True), "Clear": (3, False), "Pearl": (1, False),
    "Cloud": (2, False), "Metallic": (21, False), "Holographic": (6, True), "Crackle": (20, False),
    "Butter": (26, False), "Foam": (11, True), "GalaxyWhite": (27, True), "SparkleDust": (19, True),
    "Frost": (9, False),
}

CLASSIC_TEXTURES = 7  # the first tab of textures; the rest are "Sparkle"


def load_json(rel):
    with open(os.path.join(ASSETS, rel)) as f:
        return json.load(f)


def lock_fields(lock, index):
    if lock is None:
        return {"IsEnableLockItem": False, "typeLock": 1, "itemIndex": index, "lockOnStart": False,
                "useGlobalLock": False, "price": 0}
    if lock[0] == "shop":
        return {"IsEnableLockItem": True, "typeLock": 1, "itemIndex": index, "lockOnStart": True,
                "useGlobalLock": False, "price": lock[1]}
    return {"IsEnableLockItem": True, "typeLock": 0, "itemIndex": index, "lockOnStart": True,
            "useGlobalLock": False, "price": 0}


def base_record(picture=None, name=None, lock=None, index=0):
    r = {"IsEnableItem": True, "nameSprite": name or "", "customPath": picture or ""}
    r.update(lock_fields(lock, index))
    return r


def ready_records():
    out = []
    for k, (name, _tex, _tint, preset, mode, items, lock) in enumerate(READY):
        r = base_record(name=name, lock=lock, index=READY_LOCK_BASE + k)
        r.update({"mode": mode, "NUM": k, "settingsNum": preset, "itemsNum": items})
        out.append(r)
    return out


def make_record(kind, num, picture=None, name=None, settings=0, extra=False, lock=None, index=0):
    r = base_record(picture, name, lock, index)
    r.update({"type": kind, "NUM": num, "settingsNum": settings, "isNeedEnableAdditionalSettings": extra})
    return r


def maker_records(cat):
    t = cat["textures"]
    textures = []
    for i, name in enumerate(t["names"]):
        preset, extra = TEXTURE_PRESETS.get(name, (0, False))
        textures.append(make_record(0, i, t["previewsFolder"] + name, settings=preset, extra=extra,
                                    lock=TEXTURE_LOCKS.get(i), index=TEXTURE_LOCK_BASE + i))
    colors = [make_record(1, c["index"], c["sprite"]) for c in cat["colors"]]
    gradients = [make_record(1, g["colorIndex"], g["swatch"], lock=GRADIENT_LOCKS.get(k),
                             index=GRADIENT_LOCK_BASE + k) for k, g in enumerate(cat["gradients"])]
    folder = cat["items"]["folder"]
    items = [make_record(2, -1, "Play/NoItems", index=ITEM_LOCK_BASE)]
    for s in cat["items"]["sprites"]:
        pos = len(items)
        items.append(make_record(2, s["number"], folder + s["sprite"], lock=ITEM_LOCKS.get(pos),
                                 index=ITEM_LOCK_BASE + pos))
    # The sprinkles page shows each choice as a little cluster: the picture goes by name to
    # the cell's three bits (the loader's child pictures), so these records name it.
    sprinkles = [make_record(2, -1, "Play/NoItems", index=SPRINKLE_LOCK_BASE)]
    for s in cat["items"]["miniItems"]:
        pos = len(sprinkles)
        sprinkles.append(make_record(2, s["number"], name=s["sprite"], lock=SPRINKLE_LOCKS.get(pos),
                                     index=SPRINKLE_LOCK_BASE + pos))
    return {"MakerTextures0": textures[:CLASSIC_TEXTURES], "MakerTextures1": textures[CLASSIC_TEXTURES:],
            "MakerColors": colors, "MakerGradients": gradients, "MakerItems": items, "MakerSprinkles": sprinkles}


def mixing_records(drawing):
    colors = drawing["mixingColors"]

    def row(kind):
        # The near-white drop, tinted with the record's colour by the cell's selector.
        return [dict(base_record("Drawing/MixingColors/Swatch"), color=c["rgba"], type=kind) for c in colors]
    # The rows start on different colours, so the first two discs differ: red over blue.
    up, down, third = row(0), row(1), row(2)
    down = down[7:] + down[:7]
    return {"MixingColorsUp": up, "MixingColorsDown": down, "MixingColorsThird": third}


# --- ready-made slime looks --------------------------------------------------------------------

def hex_rgb(h):
    return P.hexc(h)


# Each ready slime's jelly, to suit its name and picture: clear ones let the table through
# and deepen where thick, sparkly ones carry glitter flakes, pearly ones a thin-film sheen.
# `color` multiplies the picture (near white for the coloured pictures, the tint for the
# maker's white ones); the shadow takes the picture's own colour, darkened.
READY_LOOKS = {
    "BubblegumPop": dict(color=(1.0, 0.93, 0.97), pearl=0.25, density=1.8),
    "BlushMarble": dict(color=(1.0, 0.88, 0.92), pearl=0.3, gloss=0.95),
    "OceanRipple": dict(color=(0.82, 0.97, 1.0), clarity=0.6, density=1.4, gloss=0.96),
    "HoneyDrip": dict(color=(1.0, 0.85, 0.55), clarity=0.55, density=1.8),
    "LemonadeFizz": dict(color=(1.0, 0.98, 0.82), clarity=0.65, density=1.3, glitter=0.3),
    "MintChip": dict(color=(0.94, 1.0, 0.97), gloss=0.88),
    "Galaxy": dict(color=(0.85, 0.8, 1.0), glitter=0.8, density=1.2),
    "Unicorn": dict(color=(1.0, 0.98, 1.0), pearl=0.45, glitter=0.25),
    "BerryJam": dict(color=(1.0, 0.55, 0.62), clarity=0.5, density=2.2, gloss=0.95),
    "LavaLamp": dict(color=(1.0, 0.92, 0.95), gloss=0.95, density=1.6),
    "CottonCandy": dict(color=(1.0, 0.97, 1.0), gloss=0.85, pearl=0.2),
    "SprinkleParty": dict(color=(1.0, 0.97, 0.98), gloss=0.9),
    "HoloSwirl": dict(color=(0.95, 0.95, 1.0), pearl=0.7, glitter=0.45),
    "LiquidChrome": dict(color=(0.92, 0.94, 1.0), density=3.0, gloss=0.98, env=1.7, pearl=0.12),
    "Aurora": dict(color=(0.85, 0.95, 1.0), clarity=0.25, density=1.8, glitter=0.3),
    "NeonGlow": dict(color=(0.95, 0.9, 1.0), density=2.6, gloss=0.96, glow=0.55),
    "PastelClouds": dict(color=(1.0, 0.98, 1.0), gloss=0.82, pearl=0.25, density=1.4),
    "ButterWhip": dict(color=(1.0, 0.97, 0.88), gloss=0.8, density=1.5),
    "CrystalCave": dict(color=(0.93, 0.9, 1.0), clarity=0.5, gloss=0.97, glitter=0.35),
    "ToxicOoze": dict(color=(0.85, 1.0, 0.7), clarity=0.45, density=1.7, gloss=0.95),
    "PeachSorbet": dict(color=(1.0, 0.95, 0.9), gloss=0.82, density=1.6),
    "GrapeJelly": dict(color=(0.88, 0.75, 1.0), clarity=0.7, density=1.6),
    "CandyStripes": dict(color=(1.0, 1.0, 1.0), gloss=0.94),
    "CosmicDust": dict(color=(0.95, 0.88, 1.0), glitter=0.7, pearl=0.2, density=1.4),
    "FoamParty": dict(color=(0.92, 0.96, 1.0), gloss=0.8, pearl=0.3, density=1.6),
    "RainbowRibbons": dict(color=(1.0, 1.0, 1.0), glitter=0.4, gloss=0.94),
    "GlitterBomb": dict(color=(1.0, 0.95, 1.0), glitter=1.0, density=1.6),
    "MintCloud": dict(gloss=0.85, pearl=0.2, density=2.0),
    "StrawberryMilk": dict(pearl=0.4, density=1.6),
    "StarryNight": dict(glitter=0.75, density=2.4, gloss=0.95),
}


TABLE_SHADE = (0.3, 0.22, 0.42)  # the lilac of every jelly's shadow, half of each one's own


def picture_mean(tex):
    t = Tile(tex)
    n = t.w * t.h
    return tuple(sum(t.px[k::4]) / (255.0 * n) for k in range(3))


def material(name, tex, tint):
    opts = dict(READY_LOOKS[name])
    glow = opts.pop("glow", 0.0)
    color = opts.pop("color", None) or hex_rgb(tint)
    mean = picture_mean(tex)
    seen = [mean[k] * color[k] for k in range(3)]
    shadow = tuple(round(0.5 * 0.55 * seen[k] + 0.5 * TABLE_SHADE[k], 3) for k in range(3))
    m = J.look(tuple(round(v, 4) for v in color), main_tex=tex, shadow_color=shadow, **opts)
    if glow > 0:
        # Lines that shine by themselves: the picture is its own glow, bright where it is.
        m["keywords"] = ["_EMISSION"]
        m["colors"]["_EmissionColor"] = [glow, glow, glow, 1]
        m["textures"]["_EmissionMap"] = {"path": tex}
    return m


def read_png(path):
    """8-bit RGB or RGBA, non-interlaced (what our generators write) -> (w, h, RGBA bytes)."""
    import struct
    import zlib
    with open(path, "rb") as f:
        data = f.read()
    pos, idat, w, h, kind = 8, b"", 0, 0, 6
    while pos < len(data):
        n, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if tag == b"IHDR":
            w, h, depth, kind = struct.unpack(">IIBB", body[:10])
            if depth != 8 or kind not in (2, 6):
                raise SystemExit("%s: only 8-bit RGB or RGBA pictures are read" % path)
        elif tag == b"IDAT":
            idat += body
        pos += 12 + n
    bpp = 4 if kind == 6 else 3
    raw = zlib.decompress(idat)
    stride = w * bpp
    out = bytearray(w * h * 4)
    prev = bytearray(stride)
    for y in range(h):
        ft = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = row[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if ft == 1:
                row[i] = (row[i] + a) & 255
            elif ft == 2:
                row[i] = (row[i] + b) & 255
            elif ft == 3:
                row[i] = (row[i] + ((a + b) >> 1)) & 255
            elif ft == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else (b if pb <= pc else c))) & 255
        for x in range(w):
            o = (y * w + x) * 4
            out[o:o + 3] = row[x * bpp:x * bpp + 3]
            out[o + 3] = row[x * bpp + 3] if bpp == 4 else 255
        prev = row
    return w, h, out


class Tile:
    """A PNG sampled with wrapping and bilinear filtering, colours 0..1."""

    def __init__(self, rel):
        self.w, self.h, self.px = read_png(os.path.join(ASSETS, rel + ".png"))

    def at(self, x, y):
        w, h, px = self.w, self.h, self.px
        i = ((y % h) * w + (x % w)) * 4
        return px[i] / 255.0, px[i + 1] / 255.0, px[i + 2] / 255.0, px[i + 3] / 255.0

    def sample(self, x, y, wrap=True):
        x0, y0 = math.floor(x), math.floor(y)
        fx, fy = x - x0, y - y0
        if not wrap and (x0 < 0 or y0 < 0 or x0 + 1 >= self.w or y0 + 1 >= self.h):
            return (0.0, 0.0, 0.0, 0.0)
        a, b = self.at(x0, y0), self.at(x0 + 1, y0)
        c, d = self.at(x0, y0 + 1), self.at(x0 + 1, y0 + 1)
        return tuple((a[k] * (1 - fx) + b[k] * fx) * (1 - fy) + (c[k] * (1 - fx) + d[k] * fx) * fy for k in range(4))


def stamp(cv, tile, cx, cy, size, tint=(1, 1, 1), angle=0.0):
    """Composites a sprite, scaled to `size` pixels across and turned by `angle`, over the
    canvas (which holds premultiplied colour)."""
    half = size / 2.0
    s = tile.w / size
    ca, sa = math.cos(angle), math.sin(angle)
    r = int(half * 1.5) + 2
    for y in range(max(0, int(cy - r)), min(cv.h, int(cy + r) + 1)):
        for x in range(max(0, int(cx - r)), min(cv.w, int(cx + r) + 1)):
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            u = (dx * ca + dy * sa) * s + tile.w / 2.0 - 0.5
            v = (-dx * sa + dy * ca) * s + tile.h / 2.0 - 0.5
            c = tile.sample(u, v, wrap=False)
            a = c[3]
            if a <= 0:
                continue
            i = y * cv.w + x
            k = 1 - a
            cv.r[i] = c[0] * tint[0] * a + cv.r[i] * k
            cv.g[i] = c[1] * tint[1] * a + cv.g[i] * k
            cv.b[i] = c[2] * tint[2] * a + cv.b[i] * k
            cv.a[i] = a + cv.a[i] * k


def job_ready_preview(k):
    name, tex, tint, _preset, _mode, items, _lock = READY[k]
    tile = Tile(tex)
    tc = hex_rgb(tint) if tint else (1, 1, 1)
    n = tile.w

    def surface(u, v):
        c = tile.sample(n * 0.5 + u * n * 0.36, n * 0.5 + v * n * 0.36)
        return (c[0] * tc[0], c[1] * tc[1], c[2] * tc[2])
    cv = MC.blob(surface)
    size = MC.BLOB
    rng = random.Random(1000 + k)
    if items >= 0:
        sprite = Tile("Maker/Items/%d" % items)
        for (fx, fy, s, ang) in ((0.34, 0.42, 0.25, -0.3), (0.63, 0.36, 0.22, 0.35), (0.52, 0.62, 0.24, 0.1)):
            stamp(cv, sprite, fx * size, fy * size, s * size, angle=ang)
    elif items <= -10:
        sprite = Tile("Maker/Items/%d" % (100 - items))
        palette = [hex_rgb(h) for h in ("#ff5c8a", "#ffa53d", "#ffe14d", "#7ee07a", "#3fd6c9", "#57b4ff",
                                        "#8a7dff", "#d47dff", "#ff8fc8", "#ffffff", "#ffd54a", "#9ff0ff")]
        for _ in range(26):
            # spread over the dome, denser towards its middle
            a = rng.uniform(0, 2 * math.pi)
            rad = math.sqrt(rng.uniform(0, 1))
            x = size * (0.5 + 0.31 * rad * math.cos(a))
            y = size * (0.5 + 0.22 * rad * math.sin(a))
            stamp(cv, sprite, x, y, size * rng.uniform(0.075, 0.1), palette[rng.randrange(len(palette))],
                  rng.uniform(0, math.pi))
    # a fresh wet highlight over any items
    P.gloss_spot(cv, size * 0.37, size * 0.31, size * 0.1, size * 0.035, ang=-0.5, alpha=0.45, soft=0.6)
    cv.save(os.path.join(OUT, "Previews", name + ".png"))
    return name


# --- interface pictures --------------------------------------------------------------------------

ACCENT = P.hexc("#fa78a8")
INK = P.hexc("#522b73")
LILAC = P.hexc("#e7dcf3")
WHITE = (1, 1, 1)
GOLD = P.hexc("#ffcf4a")


def pill(cv, x0, y0, x1, y1, fill, border=None, bw=4.0):
    r = (y1 - y0) / 2
    sd = P.sd_box((x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2, r)
    if border:
        cv.paint(sd, border, (x0, y0, x1, y1))
        inner = P.sd_offset(sd, -bw)
        cv.paint(inner, P.puffy(inner, fill, bevel=16, glint=0.35, shine=18), (x0, y0, x1, y1))
    else:
        cv.paint(sd, P.puffy(sd, fill, bevel=18, glint=0.45, shine=18), (x0, y0, x1, y1))
    return sd


def badge_star(cv, cx, cy, r):
    pts = P.star_points(cx, cy, r, r * 0.5)
    sd = P.sd_polygon(pts, r * 0.08)
    cv.paint(P.sd_offset(sd, 3), WHITE, (cx - r - 4, cy - r - 4, cx + r + 4, cy + r + 4))
    cv.paint(sd, P.puffy(sd, GOLD, bevel=8, glint=0.6), (cx - r, cy - r, cx + r, cy + r))


def job_tab(variant):
    w, h = 320, 132
    cv = P.Canvas(w, h)
    on = variant.endswith("On")
    if on:
        pill(cv, 8, 14, w - 8, h - 10, ACCENT)
    else:
        pill(cv, 8, 14, w - 8, h - 10, WHITE, border=LILAC, bw=5)
    if variant.startswith("TabNew"):
        badge_star(cv, w - 34, 26, 22)
    cv.save(os.path.join(OUT, "UI", variant + ".png"))
    return variant


def icon_canvas(size=128):
    return P.Canvas(size, size)


def disc_button(cv, fill=WHITE, border=LILAC):
    s = cv.w
    sd = P.sd_circle(s / 2, s / 2, s / 2 - 4)
    cv.paint(sd, border, (0, 0, s, s))
    inner = P.sd_offset(sd, -5)
    cv.paint(inner, P.puffy(inner, fill, bevel=18, glint=0.35, shine=18), (0, 0, s, s))


def job_icon(name):
    s = 128
    cv = icon_canvas(s)
    disc_button(cv)
    c = s / 2
    if name == "Camera":
        body = P.sd_box(c, c + 6, 36, 26, 9)
        cv.paint(body, P.puffy(body, INK, bevel=8, glint=0.3), (0, 0, s, s))
        top = P.sd_box(c - 8, c - 24, 14, 8, 4)
        cv.paint(top, INK, (0, 0, s, s))
        cv.paint(P.sd_circle(c, c + 6, 17), WHITE, (0, 0, s, s))
        lens = P.sd_circle(c, c + 6, 12)
        cv.paint(lens, P.puffy(lens, ACCENT, bevel=6, glint=0.7), (0, 0, s, s))
        cv.paint(P.sd_circle(c + 25, c - 12, 4), GOLD, (0, 0, s, s))
    elif name == "Pictures":
        frame = P.sd_box(c, c, 36, 30, 6)
        cv.paint(frame, INK, (0, 0, s, s))
        cv.paint(P.sd_box(c, c, 29, 23, 3), WHITE, (0, 0, s, s))
        hill = P.sd_union(P.sd_circle(c - 10, c + 30, 24), P.sd_circle(c + 16, c + 34, 22))
        cv.paint(P.sd_intersect(hill, P.sd_box(c, c, 29, 23, 3)), P.hexc("#7ee07a"), (0, 0, s, s))
        cv.paint(P.sd_circle(c + 14, c - 9, 7), GOLD, (0, 0, s, s))
    elif name == "Clear":
        # an eraser at a slant, pink end down, rubbing out a line
        line = [(c - 40, c + 30), (c - 20, c + 22), (c, c + 30), (c + 14, c + 26)]
        for (ax, ay), (bx, by) in zip(line[:-1], line[1:]):
            cv.paint(P.sd_segment(ax, ay, bx, by, 3.5), P.hexc("#b7a6cf"), (0, 0, s, s))
        body = P.sd_box(c + 6, c - 6, 34, 17, 7, ang=-0.6)
        cv.paint(P.sd_offset(body, 4), INK, (0, 0, s, s))
        cv.paint(body, P.puffy(body, WHITE, bevel=8, glint=0.4), (0, 0, s, s))
        tip = P.sd_intersect(body, P.sd_box(c - 22, c + 14, 22, 30, 0, ang=-0.6))
        cv.paint(tip, P.puffy(body, ACCENT, bevel=8, glint=0.4), (0, 0, s, s))
        P.sparkle(cv, c + 30, c - 34, 12, GOLD)
    elif name == "Squish":
        # an open hand: four fingers and a thumb as soft rounded bars
        palm = P.sd_box(c + 2, c + 14, 22, 20, 12)
        parts = [palm] + [P.sd_segment(c - 16 + 11 * k, c - 4, c - 18 + 12 * k, c - 30 + abs(k - 1.5) * 4, 5.5)
                          for k in range(4)]
        parts.append(P.sd_segment(c - 20, c + 14, c - 34, c - 2, 6))
        hand = P.sd_smooth_union(4, *parts)
        cv.paint(P.sd_offset(hand, 4), INK, (0, 0, s, s))
        cv.paint(hand, P.puffy(hand, P.hexc("#ffd2b8"), bevel=8, glint=0.3), (0, 0, s, s))
    elif name in ("ArrowLeft", "ArrowRight"):
        d = -1 if name == "ArrowLeft" else 1
        pts = [(c - 14 * d, c - 28), (c + 20 * d, c), (c - 14 * d, c + 28)]
        tri = P.sd_polygon(pts, 6)
        cv.paint(tri, P.puffy(tri, ACCENT, bevel=8, glint=0.5), (0, 0, s, s))
    elif name == "Plus":
        cross = P.sd_union(P.sd_box(c, c, 30, 9, 5), P.sd_box(c, c, 9, 30, 5))
        for k, col in enumerate(("#f23c3c", "#ffd91a", "#2f5bdb")):
            a = -math.pi / 2 + k * 2 * math.pi / 3
            dot = P.sd_circle(c + 36 * math.cos(a), c + 36 * math.sin(a), 9)
            cv.paint(dot, P.puffy(dot, P.hexc(col), bevel=5, glint=0.6), (0, 0, s, s))
        cv.paint(cross, P.puffy(cross, INK, bevel=6, glint=0.3), (0, 0, s, s))
    elif name.startswith("Size"):
        r = {"Size1": 6, "Size2": 11, "Size3": 18, "Size4": 27}[name]
        dot = P.sd_circle(c, c, r)
        cv.paint(dot, P.puffy(dot, INK, bevel=max(3, r * 0.6), glint=0.4), (0, 0, s, s))
    elif name in ("DrawOn", "DrawOff"):
        cv = icon_canvas(s)
        disc_button(cv, ACCENT if name == "DrawOn" else WHITE, WHITE if name == "DrawOn" else LILAC)
        ink = WHITE if name == "DrawOn" else INK
        # a pencil at a slant
        ang = -math.pi / 4
        ca, sa = math.cos(ang), math.sin(ang)
        ax, ay = c - 26 * ca, c - 26 * sa
        bx, by = c + 22 * ca, c + 22 * sa
        cv.paint(P.sd_segment(ax, ay, bx, by, 11), ink, (0, 0, s, s))
        tip = P.sd_polygon([(bx + 11 * sa, by - 11 * ca), (bx + 22 * ca, by + 22 * sa), (bx - 11 * sa, by + 11 * ca)],
                           1.5)
        cv.paint(tip, ink, (0, 0, s, s))
        cv.paint(P.sd_segment(ax, ay, ax + 8 * ca, ay + 8 * sa, 11), GOLD if name == "DrawOn" else ACCENT,
                 (0, 0, s, s))
    cv.save(os.path.join(OUT, "UI", name + ".png"))
    return name


def job_choice_card(name):
    """The drawing mode's two choices: a brush stroke on paper, or two discs running into
    each other."""
    w, h = 440, 440
    cv = P.Canvas(w, h)
    card = P.sd_box(w / 2, h / 2, w / 2 - 10, h / 2 - 10, 46)
    cv.paint(P.sd_offset(card, 0), LILAC, (0, 0, w, h))
    inner = P.sd_offset(card, -6)
    cv.paint(inner, WHITE, (0, 0, w, h))
    if name == "JustDraw":
        strokes = [("#f23c3c", [(110, 300), (160, 190), (220, 250), (290, 140), (340, 200)]),
                   ("#2f5bdb", [(100, 170), (170, 130), (240, 160), (330, 110)]),
                   ("#ffd91a", [(120, 350), (220, 320), (320, 330)])]
        for col, pts in strokes:
            path = P.bezier(*pts[:4], steps=40) if len(pts) >= 4 else P.bezier(*pts, steps=40)
            for (ax, ay), (bx, by) in zip(path[:-1], path[1:]):
                cv.paint(P.sd_segment(ax, ay, bx, by, 14), P.hexc(col), (min(ax, bx) - 16, min(ay, by) - 16,
                                                                         max(ax, bx) + 16, max(ay, by) + 16))
    else:
        a, b = P.hexc("#f23c3c"), P.hexc("#2f5bdb")

        def blend(x, y, d):
            t = P.smoothstep(150, 290, x + (y - 220) * 0.3)
            swirl = 0.5 + 0.5 * math.sin(x * 0.045 + y * 0.03)
            t = P.clamp(t + (swirl - 0.5) * 0.35 * (1 - abs(t - 0.5) * 2))
            return P.mix3(a, b, t)
        left = P.sd_circle(160, 220, 100)
        right = P.sd_circle(280, 220, 100)
        both = P.sd_smooth_union(40, left, right)
        cv.paint(both, blend, (40, 100, 400, 340))
        P.gloss_spot(cv, 130, 165, 40, 14, ang=-0.5, alpha=0.5)
    cv.save(os.path.join(OUT, "UI", name + ".png"))
    return name


def job_thumb(k):
    """A picture set's button: its first outline on a white card."""
    sets = load_json("Drawing/Catalogue.json")["pictureSets"]
    ps = sets[k]
    tile = Tile(ps["folder"] + ps["pictures"][0])
    w, h = 150, 190
    cv = P.Canvas(w, h)
    card = P.sd_box(w / 2, h / 2, w / 2 - 4, h / 2 - 4, 22)
    cv.paint(card, LILAC, (0, 0, w, h))
    cv.paint(P.sd_offset(card, -4), WHITE, (0, 0, w, h))
    # the 3:4 outline fitted into the card's inner area
    iw, ih = 120, 160
    s = tile.w / iw
    ox, oy = (w - iw) / 2, (h - ih) / 2
    for y in range(int(oy), int(oy + ih)):
        for x in range(int(ox), int(ox + iw)):
            # box filter over the source pixels this pixel covers: thin lines stay visible
            acc = 0.0
            for j in range(3):
                for i in range(3):
                    c = tile.sample((x - ox + (i + 0.5) / 3) * s - 0.5, (y - oy + (j + 0.5) / 3) * s - 0.5, wrap=False)
                    acc += c[3]
            a = min(1.0, acc / 9 * 1.4)
            if a <= 0:
                continue
            idx = y * w + x
            kk = 1 - a
            cv.r[idx] = INK[0] * a + cv.r[idx] * kk
            cv.g[idx] = INK[1] * a + cv.g[idx] * kk
            cv.b[idx] = INK[2] * a + cv.b[idx] * kk
            cv.a[idx] = a + cv.a[idx] * kk
    cv.save(os.path.join(OUT, "PictureThumbs", "Set%d.png" % k))
    return "Set%d" % k


def job_lock_shade(_):
    """The dim veil over a locked cell: a rounded square, darker at the bottom edge."""
    s = 128
    cv = P.Canvas(s, s)
    sd = P.sd_box(s / 2, s / 2, s / 2 - 2, s / 2 - 2, 22)

    def col(x, y, d):
        return (0.24, 0.12, 0.34, 0.45 + 0.2 * y / s)
    cv.paint(sd, col, (0, 0, s, s))
    cv.save(os.path.join(OUT, "UI", "LockShade.png"))
    return "LockShade"


# --- writing -------------------------------------------------------------------------------------

ICONS = ["Camera", "Pictures", "Clear", "Squish", "ArrowLeft", "ArrowRight", "Plus", "Size1", "Size2", "Size3",
         "Size4", "DrawOn", "DrawOff"]
TABS = ["TabOn", "TabOff", "TabNewOn", "TabNewOff"]


def run(job):
    fn, arg = job
    return fn(arg)


def jobs():
    out = [(job_ready_preview, k) for k in range(len(READY))]
    out += [(job_tab, v) for v in TABS]
    out += [(job_icon, n) for n in ICONS]
    out += [(job_choice_card, n) for n in ("JustDraw", "MixColors")]
    out += [(job_thumb, k) for k in range(7)]
    out += [(job_lock_shade, 0)]
    return out


def write_json(rel, data, indent=1):
    with open(os.path.join(OUT, rel), "w") as f:
        f.write(json.dumps(data, indent=indent) + "\n")


def write_records(maker_cat, drawing):
    write_json("ReadySlimes.json", ready_records())
    for name, recs in maker_records(maker_cat).items():
        write_json(name + ".json", recs)
    for name, recs in mixing_records(drawing).items():
        write_json(name + ".json", recs)
    for k, (name, tex, tint, *_rest) in enumerate(READY):
        write_json(os.path.join("Materials", name + ".json"), material(name, tex, tint), indent=2)


def manifest(maker_cat, drawing):
    return {
        "readySlimes": {"records": REL + "ReadySlimes", "previewsFolder": REL + "Previews/",
                        "materialsFolder": REL + "Materials/", "names": [r[0] for r in READY]},
        "maker": {name: REL + name for name in maker_records(maker_cat)},
        "mixing": {name: REL + name for name in mixing_records(drawing)},
        "mixingSelected": "Drawing/MixingColors/Selected",
        "pictureSets": [{"field": ps["field"], "pictures": [ps["folder"] + p for p in ps["pictures"]],
                         "thumb": REL + "PictureThumbs/Set%d" % ps["index"]} for ps in drawing["pictureSets"]],
        "ui": {n: REL + "UI/" + n for n in ICONS + TABS + ["JustDraw", "MixColors", "LockShade"]},
        "drawingMaterial": REL + "Materials/Drawing",
    }


def write_readme(maker_cat, drawing):
    lines = ["# Catalogues", "",
             "Generated by `tools/gen_catalogues.py` (do not edit by hand; change the generator and run",
             "it again, `python3 tools/gen_catalogues.py`, same bytes every run). Paths are relative to",
             "`assets/` without the extension. `Catalogue.json` names everything below for the scene",
             "generator.", "",
             "## Ready-made slimes (`ReadySlimes.json`, the `Optim_Select` records)", "",
             "`NUM` is the slime's look: material `Catalogues/Materials/<name>`, preview",
             "`Catalogues/Previews/<name>`. Lock item numbers (stored key `lockitem_<n>`) start at %d." % READY_LOCK_BASE,
             "", "| NUM | name | texture | preset | mode | items | lock | item |", "|---|---|---|---|---|---|---|---|"]
    for k, (name, tex, tint, preset, mode, items, lock) in enumerate(READY):
        lk = "open" if lock is None else ("%d coins" % lock[1] if lock[0] == "shop" else "rewarded video")
        t = tex + (" tinted %s" % tint if tint else "")
        lines.append("| %d | %s | %s | %d | %d | %d | %s | %d |" % (k, name, t, preset, mode, items, lk,
                                                                 READY_LOCK_BASE + k))
    lines += ["", "## The maker's choices", "",
              "One record list per tab page (`OptimItemInfo_Make`): `MakerTextures0` (Classic),",
              "`MakerTextures1` (Sparkle), `MakerColors`, `MakerGradients`, `MakerItems` (first: no items),",
              "`MakerSprinkles` (first: none; shown as clusters by name under `Maker/Items/`). Locked",
              "choices, by list and position:", ""]
    for title, locks, base in (("textures", TEXTURE_LOCKS, TEXTURE_LOCK_BASE), ("gradients", GRADIENT_LOCKS,
                                                                               GRADIENT_LOCK_BASE),
                               ("items", ITEM_LOCKS, ITEM_LOCK_BASE), ("sprinkles", SPRINKLE_LOCKS,
                                                                       SPRINKLE_LOCK_BASE)):
        desc = ", ".join("%d (%s, lockitem_%d)" % (p, "%d coins" % l[1] if l[0] == "shop" else "video", base + p)
                         for p, l in sorted(locks.items()))
        lines.append("- %s: %s" % (title, desc))
    lines += ["", "## Mixing colours", "",
              "`MixingColorsUp` (first colour row), `MixingColorsDown` (second row, starting at %s)," %
              drawing["mixingColors"][7]["name"],
              "`MixingColorsThird` (the third-colour panel); %d colours each, from `Drawing/Catalogue.json`." %
              len(drawing["mixingColors"]), "",
              "## Pictures", "",
              "`Previews/` ready-slime pictures (200 x 200); `PictureThumbs/Set<k>` the picture sets'",
              "buttons (150 x 190, the set's first outline); `UI/` the selection tabs (`TabOn`, `TabOff`,",
              "`TabNewOn`, `TabNewOff` with a star until first opened), the drawing tools (%s)," %
              ", ".join("`%s`" % n for n in ICONS),
              "the drawing choices (`JustDraw`, `MixColors`) and `LockShade`, the veil of a locked cell.", ""]
    with open(os.path.join(OUT, "README.md"), "w") as f:
        f.write("\n".join(lines))


def main():
    maker_cat = load_json("Maker/Catalogue.json")
    drawing = load_json("Drawing/Catalogue.json")
    for sub in ("Previews", "Materials", "UI", "PictureThumbs"):
        os.makedirs(os.path.join(OUT, sub), exist_ok=True)
    only = sys.argv[1:]
    todo = [j for j in jobs() if not only or j[0].__name__ in only]
    with multiprocessing.get_context("spawn").Pool(4) as pool:
        for name in pool.imap(run, todo):
            print("wrote", name)
    write_records(maker_cat, drawing)
    # The drawing mode's slime: white, opaque; its main texture is the live canvas.
    write_json(os.path.join("Materials", "Drawing.json"),
               {"shader": "Standard", "colors": {"_Color": [1, 1, 1, 1], "_EmissionColor": [0, 0, 0, 1]},
                "floats": {"_Metallic": 0.0, "_Glossiness": 0.6}}, indent=2)
    write_json("Catalogue.json", manifest(maker_cat, drawing))
    write_readme(maker_cat, drawing)


if __name__ == "__main__":
    main()
