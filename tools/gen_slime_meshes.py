#!/usr/bin/env python3
"""Generates the deformable slime's content: mesh presets and the slime preset table.

Writes, deterministically (same bytes on every run):
  assets/SlimeMeshes/<Name>.json        mesh (vertices, uv, tangents, triangles)
  assets/SlimeMeshes/<Name>Preset.json  mesh preset: placement, box collider, cloth
                                        coefficients and the two neighbour rings
  assets/Presets/SlimePresets.json      the numbered slime presets
  assets/Presets/WaveDistances/<Name>.json  each vertex's distance to the wave centre, for
                                        the effect sets whose wave runs from the start

Mesh space: x and y across the surface, z is depth (positive z presses into the slime).
The slime object is turned 90 degrees about x so that mesh +z points down, away from a
camera that looks down on it. The slimes are drops resting on a table at z = 0: a crown
over a rounded edge that tucks under to a base ring, which is pinned (max distance 0) and
hidden beneath the overhang, so the visible edge itself can be pulled out.

Usage: python3 tools/gen_slime_meshes.py [repo root]
"""
import json
import math
import os
import sys
from decimal import ROUND_HALF_EVEN, Decimal

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
MESH_DIR = os.path.join(ROOT, "assets", "SlimeMeshes")
PRESET_DIR = os.path.join(ROOT, "assets", "Presets")
WAVE_DIR = os.path.join(PRESET_DIR, "WaveDistances")

# Quaternion of a 90 degree turn about x: mesh +z becomes world down.
FACE_UP = [0.7071068, 0.0, 0.0, 0.7071068]
# Distance between neighbouring vertices along the surface of the drop meshes.
SPACING = 0.16
# How far the cloth may sink behind the deformer's pose (its collision sphere distance): as
# far as it may stray at all, so a finger's pit and a plowed pile are both free to round off.
# A tighter value near the pinned ring was tried as a firmer rim; it kept the hidden base of
# the slime from giving way under a pull and creased it sharply.
SINK = 2.0


def r5(v):
    return round(v, 5) + 0.0  # + 0.0 turns -0.0 into 0.0


def zipper(inner, outer, tris):
    """Stitches two closed rings of vertex indices (sorted by angle, same start angle)."""
    n, m = len(inner), len(outer)
    i = j = 0
    while i < n or j < m:
        # Advance along whichever ring's next vertex comes first around the circle.
        if j < m and (i >= n or (j + 1) / m <= (i + 1) / n):
            tris += [inner[i % n], outer[(j + 1) % m], outer[j % m]]
            j += 1
        else:
            tris += [inner[i % n], inner[(i + 1) % n], outer[j % m]]
            i += 1


def drop_profile(radius, height, rounding, tuck, squareness=3.0, samples=4000):
    """Cross-section of a drop resting on the table: from the top centre over the rounded
    equator and tucked under to the base ring. Returns (rho, h) samples, rho the radius as a
    share of the equator's `radius` and h the height above the table, top first.

    The top is a superellipse (a flatter crown with a rounded edge); below the equator a
    circle of radius `rounding` curls inward until `tuck`
    radians, where the base ring sits on the table, hidden under the overhang."""
    base = rounding * math.sin(tuck)
    out = []
    top = samples * 2 // 3
    for i in range(top + 1):
        th = math.pi / 2 * (1 - i / top)
        out.append((math.cos(th) ** (2.0 / squareness), height * math.sin(th) + base))
    for i in range(1, samples - top + 1):
        th = -tuck * i / (samples - top)
        out.append((1 + rounding * (math.cos(th) - 1) / radius, rounding * math.sin(th) + base))
    return out


def ellipse(rx, ry):
    return lambda a: (rx * math.cos(a), ry * math.sin(a))


def rounded_square(half, power=5.0):
    """A squircle: |x|^p + |y|^p = half^p, straight sides with round corners."""
    def at(a):
        c, s_ = math.cos(a), math.sin(a)
        r = half / (abs(c) ** power + abs(s_) ** power) ** (1.0 / power)
        return r * c, r * s_
    return at


def drop_mesh(spacing, outline, profile, mean):
    """A closed-top drop over an outline as concentric rings spaced `spacing` apart along the
    surface, each ring with as many vertices as its length needs; the last ring is the base,
    pinned. `outline(angle)` gives the equator's point; `mean` is its mean radius, by which
    the profile's lengths are measured. Every ring is the equator scaled by the profile's rho,
    with its vertices at equal steps along it from the same start, so neighbouring rings
    zip together evenly. uv is the planar projection over the equator's box, so a texture
    lies on the top as seen from above."""
    # The outline by length: equal steps along it, whatever its shape.
    samples = 2048
    ring = [outline(2 * math.pi * i / samples) for i in range(samples + 1)]
    along = [0.0]
    for (x0, y0), (x1, y1) in zip(ring, ring[1:]):
        along.append(along[-1] + math.hypot(x1 - x0, y1 - y0))
    perimeter = along[-1]
    xs, ys = [p[0] for p in ring], [p[1] for p in ring]
    half_x, half_y = max(abs(x) for x in xs), max(abs(y) for y in ys)

    def on_outline(frac):
        target = frac * perimeter
        lo, hi = 0, samples
        while hi - lo > 1:
            mid = (lo + hi) // 2
            if along[mid] <= target:
                lo = mid
            else:
                hi = mid
        t = 0.0 if along[hi] == along[lo] else (target - along[lo]) / (along[hi] - along[lo])
        return ring[lo][0] + (ring[hi][0] - ring[lo][0]) * t, ring[lo][1] + (ring[hi][1] - ring[lo][1]) * t

    # Rings step along the profile by at most `spacing`, closer where it bends: no more than
    # 16 degrees of turn from one ring to the next, so the rounded edge is smooth at rest.
    pts = [(r * mean, h) for r, h in profile]
    rings_at = [0.0]
    for i in range(1, len(pts)):
        step = math.hypot(pts[i][0] - pts[i - 1][0], pts[i][1] - pts[i - 1][1])
        a0 = math.atan2(pts[i][1] - pts[i - 1][1], pts[i][0] - pts[i - 1][0])
        turn = 0.0
        if i + 1 < len(pts):
            a1 = math.atan2(pts[i + 1][1] - pts[i][1], pts[i + 1][0] - pts[i][0])
            turn = abs(math.atan2(math.sin(a1 - a0), math.cos(a1 - a0)))
        bend = turn / step if step > 0 else 0.0
        local = min(spacing, math.radians(16) / bend) if bend > 0 else spacing
        rings_at.append(rings_at[-1] + step / local)
    rings = max(2, round(rings_at[-1]))
    scale = rings / rings_at[-1]
    rings_at = [u * scale for u in rings_at]
    verts, uvs, ring_index = [], [], []
    j = 0
    for k in range(rings + 1):
        while j + 1 < len(rings_at) - 1 and rings_at[j + 1] < k:
            j += 1
        t = 0.0 if rings_at[j + 1] == rings_at[j] else (k - rings_at[j]) / (rings_at[j + 1] - rings_at[j])
        t = min(max(t, 0.0), 1.0)
        rho = profile[j][0] + (profile[j + 1][0] - profile[j][0]) * t
        h = profile[j][1] + (profile[j + 1][1] - profile[j][1]) * t
        count = 1 if k == 0 else max(6, round(perimeter * rho / spacing))
        idx = []
        for q in range(count):
            ox, oy = on_outline(q / count) if k else (0.0, 0.0)
            x, y = ox * rho, oy * rho
            idx.append(len(verts))
            verts.append((x, y, -h))
            uvs.append((0.5 + x / (2 * half_x), 0.5 + y / (2 * half_y)))
        ring_index.append(idx)
    tris = []
    first = ring_index[1]
    for q in range(len(first)):  # centre fan
        tris += [0, first[(q + 1) % len(first)], first[q]]
    for k in range(1, rings):
        zipper(ring_index[k], ring_index[k + 1], tris)
    return verts, uvs, tris, set(ring_index[rings])


def grid_mesh(cells, half, depth):
    """A square pad of (cells + 1)² vertices, side 2·half, with a shallow dome of `depth`."""
    verts, uvs, border = [], [], set()
    for j in range(cells + 1):
        for i in range(cells + 1):
            u, v = i / cells, j / cells
            x, y = (u * 2 - 1) * half, (v * 2 - 1) * half
            z = -depth * (1 - (2 * u - 1) ** 2) * (1 - (2 * v - 1) ** 2)
            if i in (0, cells) or j in (0, cells):
                border.add(len(verts))
            verts.append((x, y, z))
            uvs.append((u, v))
    tris = []
    row = cells + 1
    for j in range(cells):
        for i in range(cells):
            a = j * row + i
            tris += [a, a + row, a + 1, a + 1, a + row, a + row + 1]
    return verts, uvs, tris, border


def rings_of(n, tris):
    first = [set() for _ in range(n)]
    for t in range(0, len(tris), 3):
        a, b, c = tris[t:t + 3]
        first[a] |= {b, c}
        first[b] |= {a, c}
        first[c] |= {a, b}
    second = []
    for i in range(n):
        out = set()
        for j in first[i]:
            out |= first[j]
        out -= first[i]
        out.discard(i)
        second.append(sorted(out))
    return [sorted(s) for s in first], second


def write_json(path, data):
    with open(path, "w") as f:
        json.dump(data, f, separators=(",", ":"))
        f.write("\n")


def tile_order(verts, uvs, tris, border, tile):
    """Renumbers vertices tile by tile (rows of square tiles, row-major inside a tile), so
    that consecutive vertex numbers lie close together: the deformer skips whole runs of
    vertices that no finger can reach by their bounding box."""
    def key(i):
        x, y = verts[i][0], verts[i][1]
        return (math.floor(y / tile + 1e-6), math.floor(x / tile + 1e-6), round(y, 4), round(x, 4))
    order = sorted(range(len(verts)), key=key)
    new_of = {old: new for new, old in enumerate(order)}
    return ([verts[o] for o in order], [uvs[o] for o in order], [new_of[t] for t in tris],
            {new_of[b] for b in border})


def write_mesh(name, verts, uvs, tris, border, placement, tile=1.4):
    verts, uvs, tris, border = tile_order(verts, uvs, tris, border, tile)
    n = len(verts)
    first, second = rings_of(n, tris)
    mesh = {
        "vertices": [r5(c) for v in verts for c in v],
        "uv": [r5(c) for t in uvs for c in t],
        "tangents": [c for _ in range(n) for c in (1.0, 0.0, 0.0, 1.0)],
        "triangles": tris,
    }
    write_json(os.path.join(MESH_DIR, name + ".json"), mesh)
    preset = {
        "name": name,
        "mesh": "SlimeMeshes/" + name,
        "cloth_maxDistance": [0.0 if i in border else 1.0 for i in range(n)],
        "cloth_collisionSphereDistance": [0.0 if i in border else SINK for i in range(n)],
        "vertexNeighbors": first,
        "vertexNeighbors_2": second,
    }
    preset.update(placement)
    write_json(os.path.join(MESH_DIR, name + "Preset.json"), preset)
    return n


def placement(size_x, size_y, press_depth=0.5, rotation=FACE_UP, reach=1.0):
    # The collider is a slab below the surface: a ray from above lands on its top face at
    # `press_depth`, which is how deep a finger presses the slime in.
    return {
        "tr_position": [0.0, 0.0, 0.0],
        "tr_rotation": rotation,
        "tr_scale": [1.0, 1.0, 1.0],
        "boxColliderCenter": [0.0, 0.0, press_depth + 0.5],
        "boxColliderSize": [r5(size_x * reach), r5(size_y * reach), 1.0],
    }


def drop(name, outline, mean, crown, press, rounding=0.34, tuck=math.radians(50), squareness=3.0, size=None,
         rotation=FACE_UP):
    """Writes one drop-shaped slime. `press` is the height above the table a finger presses
    the crown down to; the collider is 1.6 times the slime's size, so a finger dragged out
    past the edge still pulls."""
    profile = drop_profile(mean, crown, rounding, tuck, squareness)
    table = rounding * math.sin(tuck)
    verts, uvs, tris, border = drop_mesh(SPACING, outline, profile, mean)
    sx, sy = size
    n = write_mesh(name, verts, uvs, tris, border, placement(sx, sy, -press, rotation, reach=1.6))
    return n, table


def wave_distances(name):
    """Each vertex's distance to the wave centre at the world origin, rounded to a tenth, as
    the deformer measures them for a slime placed at the origin (turning keeps lengths)."""
    with open(os.path.join(MESH_DIR, name + ".json")) as f:
        v = json.load(f)["vertices"]
    out = []
    for i in range(0, len(v), 3):
        d = math.sqrt(v[i] ** 2 + v[i + 1] ** 2 + v[i + 2] ** 2)
        out.append(float(Decimal(repr(d)).quantize(Decimal("0.1"), rounding=ROUND_HALF_EVEN)))
    os.makedirs(WAVE_DIR, exist_ok=True)
    write_json(os.path.join(WAVE_DIR, name + ".json"), out)


def main():
    os.makedirs(MESH_DIR, exist_ok=True)
    os.makedirs(PRESET_DIR, exist_ok=True)
    counts = {}
    # Heights are above the table; the crown is that much above the equator, which sits on a
    # rounded edge tucked under to the pinned base ring.
    radius = 3.2
    counts["Blob"], _ = drop("Blob", ellipse(radius, radius), radius, 0.85, 0.55, size=(2 * radius, 2 * radius))
    ox, oy = 3.4, 2.3
    counts["Oval"], _ = drop("Oval", ellipse(ox, oy), 0.5 * (ox + oy), 0.7, 0.5, size=(2 * ox, 2 * oy))
    half = 2.9
    counts["Pad"], _ = drop("Pad", rounded_square(half), half * 1.08, 0.7, 0.5, squareness=4.0,
                            size=(2 * half, 2 * half))
    # The drawing canvas: a flat square, so strokes land where they are painted.
    cv = 3.2
    counts["Canvas"] = write_mesh("Canvas", *grid_mesh(35, cv, 0.0), placement(2 * cv, 2 * cv, 0.3))
    # A tall drop for the 3D reference frame, turned 20 degrees from facing the camera so
    # that its side shows; the scenes' frame object carries the same turn, so a still finger
    # presses along the drop's own axis and rests.
    tilt = math.radians(70) / 2
    dr = 2.8
    counts["Dome"], _ = drop("Dome", ellipse(dr, dr), dr, 1.5, 0.75, size=(2 * dr, 2 * dr),
                             rotation=[r5(math.sin(tilt)), 0.0, 0.0, r5(math.cos(tilt))])
    wave_distances("Blob")
    wave_distances("Oval")

    write_presets()
    for name, n in counts.items():
        print(f"{name}: {n} vertices")


MESHES = ["Blob", "Oval", "Pad", "Dome", "Canvas"]
BLOB, OVAL, PAD, DOME, CANVAS = range(5)


def preset(name, spring, follow, cloth, damping, mesh=BLOB, move=True, water=None, water2=None, is3d=False, adds=""):
    # The cloth may stray from the deformer's pose by half as much again as a held vertex
    # may be dragged from rest (the root of followFinger): enough to smooth a pile of held
    # vertices or a pull past the edge into goo.
    if cloth is None:
        cloth = round(1.5 * math.sqrt(follow), 1)
    p = {
        "name": name,
        "springForce": spring,
        "followFinger": follow,
        "cloth_Distance": cloth,
        "isActiveTouchMove": move,
        "damping": damping,
        "isWater": water is not None,
        "waterFactor": water or 0.0,
        "isWater2": water2 is not None,
        "waterFactor2": water2 or 0.0,
        "is3d": is3d,
        "meshNumber": mesh,
    }
    if adds:
        p["additionalSettings"] = "/EffectSets/" + adds
    return p


def write_presets():
    s = [
        preset("Plain springy", 20, 4, None, 5),                                     # 0
        preset("Stiff jelly", 60, 2, None, 9),                                       # 1
        preset("Soft dough", 4, 9, None, 6),                                         # 2
        preset("Runny water", 10, 5, None, 3, water=2.0),                           # 3
        preset("Syrup", 14, 5, None, 4, water2=0.5),                                # 4
        preset("Lake", 12, 6, None, 3.5, water=1.5, water2=0.4),                    # 5
        preset("Ripples", 20, 4, None, 5, adds="Waves"),                             # 6
        preset("Swell", 18, 4, None, 5, adds="WavesInverse"),                        # 7
        preset("Drop ripple", 22, 4, None, 5, adds="ClickWaves"),                    # 8
        preset("Bouncy", 30, 4, None, 4, adds="FingerUpKick"),                       # 9
        preset("Wriggly", 20, 4, None, 5, adds="Worms"),                             # 10
        preset("Fizzy", 20, 4, None, 5, adds="Bubbles"),                             # 11
        preset("Oval springy", 20, 4, None, 5, mesh=OVAL),                           # 12
        preset("Square pad", 25, 4, None, 6, mesh=PAD),                              # 13
        preset("Dome", 24, 4, None, 6, mesh=DOME, is3d=True),                        # 14
        preset("Oval water", 10, 5, None, 3, mesh=OVAL, water=2.5),                 # 15
        preset("Stiff pad", 70, 1.5, None, 10, mesh=PAD),                           # 16
        preset("Wriggly pad", 18, 4, None, 5, mesh=PAD, adds="Worms"),              # 17
        preset("Lively", 24, 4, None, 5, adds="Lively"),                             # 18
        preset("Bubbly water", 10, 5, None, 3, water=2.0, adds="BubblyWater"),      # 19
        preset("Slow dough", 2, 12, None, 8, move=False),                            # 20
        preset("Rubber", 45, 3, None, 3),                                            # 21
        preset("Oval ripples", 20, 4, None, 5, mesh=OVAL, adds="OvalWaves"),         # 22
        preset("Pad drop ripple", 22, 4, None, 5, mesh=PAD, adds="ClickWaves"),      # 23
        preset("Dome bouncy", 30, 4, None, 4, mesh=DOME, is3d=True, adds="FingerUpKick"),  # 24
        preset("Oval fizzy", 16, 5, None, 5, mesh=OVAL, adds="Bubbles"),             # 25
        preset("Mud", 6, 8, None, 7, water2=0.3),                                    # 26
        preset("Wobbly", 35, 4, None, 1.5),                                          # 27
        preset("Pad lake", 12, 6, None, 3.5, mesh=PAD, water=1.5, water2=0.4),      # 28
        preset("Jelly swell", 50, 2, None, 8, adds="WavesInverse"),                  # 29
        preset("Dome plain", 20, 4, None, 5, mesh=DOME, is3d=True),                  # 30
        preset("Canvas", 40, 1, None, 10, mesh=CANVAS, move=False),                # 31
    ]
    table = {"meshSettings": ["SlimeMeshes/%sPreset" % m for m in MESHES], "slimeSettings": s}
    with open(os.path.join(PRESET_DIR, "SlimePresets.json"), "w") as f:
        json.dump(table, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
