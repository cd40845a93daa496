#!/usr/bin/env python3
"""Generates the deformable slime's content: mesh presets and the slime preset table.

Writes, deterministically (same bytes on every run):
  assets/SlimeMeshes/<Name>.json        mesh (vertices, uv, tangents, triangles)
  assets/SlimeMeshes/<Name>Preset.json  mesh preset: placement, box collider, cloth
                                        coefficients and the two neighbour rings
  assets/Presets/SlimePresets.json      the numbered slime presets

Mesh space: x and y across the surface, z is depth (positive z presses into the slime).
The slime object is turned 90 degrees about x so that mesh +z points down, away from a
camera that looks down on it; the outer ring of every mesh is pinned (max distance 0).

Usage: python3 tools/gen_slime_meshes.py [repo root]
"""
import json
import math
import os
import sys

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
MESH_DIR = os.path.join(ROOT, "assets", "SlimeMeshes")
PRESET_DIR = os.path.join(ROOT, "assets", "Presets")

# Quaternion of a 90 degree turn about x: mesh +z becomes world down.
FACE_UP = [0.7071068, 0.0, 0.0, 0.7071068]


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


def polar_mesh(rings, place):
    """A disc of concentric rings, wound to face -z (the camera): ring k has 6k vertices. place(k, a) -> (x, y, z, u, v)."""
    verts, uvs, ring_index = [], [], []
    for k in range(rings + 1):
        count = 1 if k == 0 else 6 * k
        idx = []
        for s in range(count):
            a = 2 * math.pi * s / count
            x, y, z, u, v = place(k, a)
            idx.append(len(verts))
            verts.append((x, y, z))
            uvs.append((u, v))
        ring_index.append(idx)
    tris = []
    for s in range(6):  # centre fan
        tris += [0, ring_index[1][(s + 1) % 6], ring_index[1][s]]
    for k in range(1, rings):
        zipper(ring_index[k], ring_index[k + 1], tris)
    border = set(ring_index[rings])
    return verts, uvs, tris, border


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
        "cloth_collisionSphereDistance": [0.0 if i in border else 0.05 for i in range(n)],
        "vertexNeighbors": first,
        "vertexNeighbors_2": second,
    }
    preset.update(placement)
    write_json(os.path.join(MESH_DIR, name + "Preset.json"), preset)
    return n


def placement(size_x, size_y, press_depth=0.5, rotation=FACE_UP):
    # The collider is a slab below the surface: a ray from above lands on its top face at
    # `press_depth`, which is how deep a finger presses the slime in.
    return {
        "tr_position": [0.0, 0.0, 0.0],
        "tr_rotation": rotation,
        "tr_scale": [1.0, 1.0, 1.0],
        "boxColliderCenter": [0.0, 0.0, press_depth + 0.5],
        "boxColliderSize": [size_x, size_y, 1.0],
    }


def main():
    os.makedirs(MESH_DIR, exist_ok=True)
    os.makedirs(PRESET_DIR, exist_ok=True)
    counts = {}

    radius, rings = 3.4, 20

    def blob(k, a):
        r = radius * k / rings
        z = -0.35 * (1 - (k / rings) ** 2)
        return r * math.cos(a), r * math.sin(a), z, 0.5 + r * math.cos(a) / (2 * radius), 0.5 + r * math.sin(a) / (2 * radius)

    counts["Blob"] = write_mesh("Blob", *polar_mesh(rings, blob), placement(2 * radius, 2 * radius))

    ox, oy, orings = 3.6, 2.4, 22

    def oval(k, a):
        t = k / orings
        x, y = ox * t * math.cos(a), oy * t * math.sin(a)
        return x, y, -0.3 * (1 - t * t), 0.5 + x / (2 * ox), 0.5 + y / (2 * oy)

    counts["Oval"] = write_mesh("Oval", *polar_mesh(orings, oval), placement(2 * ox, 2 * oy))

    half = 3.2
    counts["Pad"] = write_mesh("Pad", *grid_mesh(35, half, 0.25), placement(2 * half, 2 * half))
    # The drawing canvas: the same square, flat, so strokes land where they are painted.
    counts["Canvas"] = write_mesh("Canvas", *grid_mesh(35, half, 0.0), placement(2 * half, 2 * half, 0.3))

    # A dome for the 3D reference frame: a spherical cap bulging toward the camera, tilted
    # so that its side shows; touches are evaluated in the camera-aligned frame.
    sphere, cap, drings = 3.0, math.radians(75), 20

    def dome(k, a):
        th = cap * k / drings
        x, y = sphere * math.sin(th) * math.cos(a), sphere * math.sin(th) * math.sin(a)
        z = -(sphere * math.cos(th) - sphere * math.cos(cap))
        s = math.sin(cap)
        return x, y, z, 0.5 + x / (2 * sphere * s), 0.5 + y / (2 * sphere * s)

    tilt = math.radians(70) / 2
    counts["Dome"] = write_mesh("Dome", *polar_mesh(drings, dome),
                                placement(2 * sphere, 2 * sphere, 0.3, [r5(math.sin(tilt)), 0.0, 0.0, r5(math.cos(tilt))]))

    write_presets()
    for name, n in counts.items():
        print(f"{name}: {n} vertices")


MESHES = ["Blob", "Oval", "Pad", "Dome", "Canvas"]
BLOB, OVAL, PAD, DOME, CANVAS = range(5)


def preset(name, spring, follow, cloth, damping, mesh=BLOB, move=True, water=None, water2=None, is3d=False, adds=""):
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
        preset("Plain springy", 20, 4, 0.2, 5),                                     # 0
        preset("Stiff jelly", 60, 2, 0.1, 9),                                       # 1
        preset("Soft dough", 4, 9, 0.4, 6),                                         # 2
        preset("Runny water", 10, 5, 0.4, 3, water=2.0),                           # 3
        preset("Syrup", 14, 5, 0.3, 4, water2=0.5),                                # 4
        preset("Lake", 12, 6, 0.4, 3.5, water=1.5, water2=0.4),                    # 5
        preset("Ripples", 20, 4, 0.2, 5, adds="Waves"),                             # 6
        preset("Swell", 18, 4, 0.2, 5, adds="WavesInverse"),                        # 7
        preset("Drop ripple", 22, 4, 0.2, 5, adds="ClickWaves"),                    # 8
        preset("Bouncy", 30, 4, 0.2, 4, adds="FingerUpKick"),                       # 9
        preset("Wriggly", 20, 4, 0.2, 5, adds="Worms"),                             # 10
        preset("Fizzy", 20, 4, 0.2, 5, adds="Bubbles"),                             # 11
        preset("Oval springy", 20, 4, 0.2, 5, mesh=OVAL),                           # 12
        preset("Square pad", 25, 4, 0.2, 6, mesh=PAD),                              # 13
        preset("Dome", 24, 4, 0.2, 6, mesh=DOME, is3d=True),                        # 14
        preset("Oval water", 10, 5, 0.4, 3, mesh=OVAL, water=2.5),                 # 15
        preset("Stiff pad", 70, 1.5, 0.1, 10, mesh=PAD),                           # 16
        preset("Wriggly pad", 18, 4, 0.2, 5, mesh=PAD, adds="Worms"),              # 17
        preset("Lively", 24, 4, 0.2, 5, adds="Lively"),                             # 18
        preset("Bubbly water", 10, 5, 0.4, 3, water=2.0, adds="BubblyWater"),      # 19
        preset("Slow dough", 2, 12, 0.5, 8, move=False),                            # 20
        preset("Rubber", 45, 3, 0.1, 3),                                            # 21
        preset("Oval ripples", 20, 4, 0.2, 5, mesh=OVAL, adds="Waves"),             # 22
        preset("Pad drop ripple", 22, 4, 0.2, 5, mesh=PAD, adds="ClickWaves"),      # 23
        preset("Dome bouncy", 30, 4, 0.2, 4, mesh=DOME, is3d=True, adds="FingerUpKick"),  # 24
        preset("Oval fizzy", 16, 5, 0.3, 5, mesh=OVAL, adds="Bubbles"),             # 25
        preset("Mud", 6, 8, 0.4, 7, water2=0.3),                                    # 26
        preset("Wobbly", 35, 4, 0.2, 1.5),                                          # 27
        preset("Pad lake", 12, 6, 0.4, 3.5, mesh=PAD, water=1.5, water2=0.4),      # 28
        preset("Jelly swell", 50, 2, 0.1, 8, adds="WavesInverse"),                  # 29
        preset("Dome plain", 20, 4, 0.2, 5, mesh=DOME, is3d=True),                  # 30
        preset("Canvas", 40, 1, 0.05, 10, mesh=CANVAS, move=False),                # 31
    ]
    table = {"meshSettings": ["SlimeMeshes/%sPreset" % m for m in MESHES], "slimeSettings": s}
    with open(os.path.join(PRESET_DIR, "SlimePresets.json"), "w") as f:
        json.dump(table, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
