#!/usr/bin/env python3
"""Writes the ready-made slime levels and everything the level scenes read:

  assets/DefaultLevelData/N.json     the 24 level records (four categories of six)
  assets/DefaultChildData/N.json     the decoration kinds
  assets/DefaultMaterials/           the base materials of the level slime and decorations
  assets/DefaultMeshes/              decoration templates (prefabs) and their quad mesh
  assets/Scenes/LevelPickerLab.json  the level picker
  assets/Scenes/DefaultSlimeScene.json  the level scene with its bottom panel

Every value comes from the tables below; a second run writes the same bytes. The picker's
pictures (assets/LevelThumbnails/N.png) are rendered from the levels themselves by
tools/render_level_thumbnails.py, which needs a build. Usage: python3 tools/gen_levels.py
"""
import colorsys
import json
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")

CATEGORIES = ["Jelly", "Goo", "Putty", "Bouncy"]

# Per category: the feel every level of it shares. Each level then nudges a few values.
#   velocityDecay: velocity lost per frame (low wobbles long, high is dead putty)
#   stretchFactor x physicsSpeed^4 is the share of a constraint's error corrected per end
#   and frame; it stays at or below 0.49 so that no level overshoots.
FEEL = {
    "Jelly": dict(velocityDecay=0.012, stretchFactor=0.47, tightnessFactor=1.0, physicsSpeed=1.0,
                  materialStickiness=0.03, pokeEffect=0.15, relativeMovementConstraint=0.2,
                  fingerPressStrength=0.55, isFixedDuringSwipe=True, flipProtectionLevel=75,
                  fingerRadius=1.1, fingerStrength=1.2, refractionLevel=0.4, applyInitialForces=True),
    "Goo": dict(velocityDecay=0.03, stretchFactor=0.3, tightnessFactor=1.0, physicsSpeed=0.8,
                materialStickiness=0.08, pokeEffect=0.0, relativeMovementConstraint=0.25,
                fingerPressStrength=0.7, isFixedDuringSwipe=False, flipProtectionLevel=50,
                fingerRadius=1.35, fingerStrength=0.8, refractionLevel=0.5, applyInitialForces=False),
    "Putty": dict(velocityDecay=0.08, stretchFactor=0.38, tightnessFactor=1.0, physicsSpeed=0.9,
                  materialStickiness=0.28, pokeEffect=0.05, relativeMovementConstraint=0.18,
                  fingerPressStrength=0.6, isFixedDuringSwipe=True, flipProtectionLevel=100,
                  fingerRadius=0.95, fingerStrength=1.8, refractionLevel=0.2, applyInitialForces=False),
    "Bouncy": dict(velocityDecay=0.006, stretchFactor=0.33, tightnessFactor=1.06, physicsSpeed=1.1,
                   materialStickiness=0.0, pokeEffect=0.5, relativeMovementConstraint=0.2,
                   fingerPressStrength=0.45, isFixedDuringSwipe=True, flipProtectionLevel=75,
                   fingerRadius=1.0, fingerStrength=1.2, refractionLevel=0.35, applyInitialForces=True),
}


def hue_tint(hue, saturation=0.5):
    """A tint toward `hue`; saturation and value at one half leave those of the texture as
    they are, a higher saturation makes a pale texture more colourful."""
    r, g, b = colorsys.hsv_to_rgb(hue, saturation, 0.5)
    return [round(r, 4), round(g, 4), round(b, 4), 1]


def euler(ex, ey, ez):
    """Quaternion (x, y, z, w) of the engine's Euler order: z, then x, then y."""
    def axis(deg, ax):
        h = math.radians(deg) / 2
        s = math.sin(h)
        return (ax[0] * s, ax[1] * s, ax[2] * s, math.cos(h))

    def mul(a, b):
        ax, ay, az, aw = a
        bx, by, bz, bw = b
        return (aw * bx + ax * bw + ay * bz - az * by, aw * by + ay * bw + az * bx - ax * bz,
                aw * bz + az * bw + ax * by - ay * bx, aw * bw - ax * bx - ay * by - az * bz)

    q = mul(mul(axis(ey, (0, 1, 0)), axis(ex, (1, 0, 0))), axis(ez, (0, 0, 1)))
    return [round(c, 6) for c in q]


# The levels in picker order: number = position + 1. Columns: name, category, texture,
# videos needed, then what sets the level apart from its category's feel.
LEVELS = [
    # Jelly: stiff, wobbly, bright, started with a few random pokes.
    ("Grape Jelly", "Jelly", "GrapeJelly", 0, dict(refractionLevel=0.55, smoothness=0.95)),
    ("Berry Jam", "Jelly", "BerryJam", 0, dict(velocityDecay=0.016, light=("warm", 0.83))),
    ("Lemon Fizz", "Jelly", "Lemonade", 0, dict(fingerRadius=1.25, light=("sun", 0.86))),
    ("Rose Crystal", "Jelly", "Crystal", 0, dict(hue=0.94, metallic=0.15, smoothness=0.95)),
    ("Lagoon", "Jelly", "Ocean", 1, dict(refractionLevel=0.6, light=("cool", 0.79))),
    ("Northern Lights", "Jelly", "Aurora", 2, dict(point=True, ambient=[0.28, 0.32, 0.4, 1])),
    # Goo: runny, slow to come back, bends the light a lot.
    ("Toxic Ooze", "Goo", "SlimeOoze", 0, dict(light=("lime", 0.79))),
    ("Runny Honey", "Goo", "Honey", 0, dict(stretchFactor=0.24, physicsSpeed=0.75, light=("warm", 0.86))),
    ("Lava Lamp", "Goo", "LavaLamp", 0, dict(refractionLevel=0.55, ambient=[0.4, 0.3, 0.36, 1])),
    ("Liquid Gold", "Goo", "Chrome", 0, dict(tint=[1, 0.8, 0.42, 1], metallic=0.6, smoothness=0.95,
                                                         light=("warm", 0.9))),
    ("Holo Goo", "Goo", "HolographicSwirl", 1, dict(metallic=0.25, refractionLevel=0.65)),
    ("Galaxy Goo", "Goo", "Galaxy", 2, dict(point=True, ambient=[0.26, 0.24, 0.36, 1], smoothness=0.9)),
    # Putty: sticky, dead still, pulls back where a finger lifts.
    ("Butter Putty", "Putty", "Butter", 0, dict(light=("sun", 0.83))),
    ("Peach Putty", "Putty", "Peach", 0, dict(materialStickiness=0.22)),
    ("Mint Chip", "Putty", "MintChip", 0, dict(scale=1.5, velocityDecay=0.1)),
    ("Mint Marble", "Putty", "Marble", 0, dict(hue=0.42, saturation=0.62, smoothness=0.9)),
    ("Cotton Candy", "Putty", "CottonCandy", 1, dict(materialStickiness=0.34, fingerRadius=1.15)),
    ("Stardust", "Putty", "CosmicDust", 2, dict(pokeEffect=0.2, metallic=0.1, light=("cool", 0.83))),
    # Bouncy: springs back hard and kicks on release.
    ("Unicorn", "Bouncy", "Unicorn", 0, dict(pokeEffect=0.6)),
    ("Pastel Foam", "Bouncy", "FluffyFoam", 0, dict(smoothness=0.7, velocityDecay=0.01)),
    ("Sprinkles", "Bouncy", "Sprinkles", 0, dict(scale=1.5, light=("warm", 0.79))),
    ("Candy Cane", "Bouncy", "CandyStripes", 0, dict(tightnessFactor=1.1)),
    # Pressing this one pulls the sheet toward the player instead of pushing it in.
    ("Neon Pull", "Bouncy", "Neon", 1, dict(fingerPressStrength=-0.4, ambient=[0.24, 0.22, 0.32, 1])),
    ("Glitter Bomb", "Bouncy", "Glitter", 2, dict(scale=1.5, metallic=0.2, smoothness=0.85)),
]

LIGHTS = {  # colour, Euler turn
    "soft": ([1.0, 0.97, 0.96, 1], (22, -14, 0)),
    "warm": ([1.0, 0.9, 0.78, 1], (28, -20, 0)),
    "sun": ([1.0, 0.95, 0.8, 1], (35, 12, 0)),
    "cool": ([0.85, 0.92, 1.0, 1], (18, 16, 0)),
    "lime": ([0.9, 1.0, 0.85, 1], (25, -6, 0)),
}


def level_record(n, name, category, texture, tweaks):
    feel = dict(FEEL[category])
    for key in list(feel):
        if key in tweaks:
            feel[key] = tweaks[key]
    hue = tweaks.get("hue")
    rec = {
        "ambientLightColor": tweaks.get("ambient", [0.3, 0.28, 0.34, 1]),
        "overrideTextureHue": hue is not None,
        "textureOverrideColor": hue_tint(hue, tweaks.get("saturation", 0.5)) if hue is not None else [1, 1, 1, 1],
        "applyInitialForces": feel["applyInitialForces"],
        "refractionLevel": feel["refractionLevel"],
        "velocityDecay": feel["velocityDecay"],
        "stretchFactor": feel["stretchFactor"],
        "tightnessFactor": feel["tightnessFactor"],
        "physicsSpeed": feel["physicsSpeed"],
        "materialStickiness": feel["materialStickiness"],
        "pokeEffect": feel["pokeEffect"],
        "relativeMovementConstraint": feel["relativeMovementConstraint"],
        "fingerPressStrength": feel["fingerPressStrength"],
        "isFixedDuringSwipe": feel["isFixedDuringSwipe"],
        "flipProtectionLevel": feel["flipProtectionLevel"],
        "fingerRadius": feel["fingerRadius"],
        "fingerStrength": feel["fingerStrength"],
    }
    assert rec["stretchFactor"] * rec["physicsSpeed"] ** 4 <= 0.49 + 1e-9, name
    if tweaks.get("point"):
        # Stored as a point light: on the scene's directional light it is turned slightly
        # and its brightness follows its distance (a real path of the light rules).
        rec["lightData"] = {"lightType": 2, "lightIntensity": 1.4, "lightColor": [1.0, 0.95, 1.0, 1],
                            "lightLocalPos": [1.5, 3.0, -6.0], "lightLocalRotation": [0, 0, 0, 1]}
    else:
        colour, turn = LIGHTS[tweaks.get("light", ("soft", 0.8))[0]]
        rec["lightData"] = {"lightType": 1, "lightIntensity": tweaks.get("light", ("soft", 0.8))[1],
                            "lightColor": colour, "lightLocalPos": [0, 4, -8], "lightLocalRotation": euler(*turn)}
    scale = tweaks.get("scale", 1.0)
    rec["slimeMat"] = {
        "name": "LevelSlime",
        "color": tweaks.get("tint", [1, 1, 1, 1]),
        "mainTx": texture,
        "normalTx": "",
        "detailAlbedoTx": "",
        "metallicTx": "",
        "smoothness": tweaks.get("smoothness", 0.85),
        "smoothnessMetallic": 0.5,
        "metallic": tweaks.get("metallic", 0.0),
        "normalScale": 1.0,
        "txOffset": [0, 0, 0],
        "txScale": [scale, scale, 0],
        "emissionColor": [0, 0, 0, 1],
        "isEmission": False,
    }
    return rec


# Decoration kinds: record number, name, template, variants, count, template scale,
# smoothness. Panel buttons 2 to 5 pass kinds 1 to 4; kind 5 is there for messages.
DECORATIONS = [
    (1, "Glitter", "GlitterFlake", 6, 1000, 0.17, 0.95),
    (2, "Beads", "Bead", 7, 220, 0.32, 0.9),
    (3, "Stars", "Star", 6, 170, 0.34, 0.8),
    (4, "Foam balls", "FoamBall", 7, 360, 0.24, 0.3),
    (5, "Hearts", "Heart", 5, 150, 0.34, 0.85),
]


def to_text(value, indent=0):
    """JSON with one key per line and short lists of plain values on one line."""
    pad, inner = " " * indent, " " * (indent + 1)
    if isinstance(value, dict):
        if not value:
            return "{}"
        items = [f"{inner}{json.dumps(k)}: {to_text(v, indent + 1)}" for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(value, list):
        if all(not isinstance(v, (dict, list)) for v in value):
            return "[" + ", ".join(json.dumps(v) for v in value) + "]"
        return "[\n" + ",\n".join(inner + to_text(v, indent + 1) for v in value) + "\n" + pad + "]"
    return json.dumps(value)


def write_json(path, value):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(to_text(value) + "\n")


def obj(name, components, children=None, position=(0, 0, 0), active=True, rotation=(0, 0, 0), scale=(1, 1, 1)):
    o = {"name": name, "active": active, "position": list(position), "rotation": list(rotation),
         "scale": list(scale), "components": components}
    if children:
        o["children"] = children
    return o


def rect(w, h, anchor=(0.5, 0.5), pivot=(0.5, 0.5)):
    return {"type": "UiRect", "size": [w, h], "anchor": list(anchor), "pivot": list(pivot)}


def label(text, size, colour, align="MiddleCenter"):
    return {"type": "Label", "text": text, "fontSize": size, "color": colour, "alignment": align}


def image(sprite, colour=(1, 1, 1, 1), **extra):
    c = {"type": "Image", "color": list(colour)}
    if sprite:
        c["sprite"] = sprite
    c.update(extra)
    return c


INK = [0.3, 0.15, 0.45, 1]


def lock_overlay(size, message_target=None):
    """The video lock laid over a button: a dimmed veil with a play badge. Its click is set in
    code (the picker and the level scene give it the level or button number)."""
    return obj("Lock", [rect(size, size), image("UI/panel", (0.16, 0.06, 0.26, 0.62), imageType="Sliced",
                                                  sliceBorder=24),
                        {"type": "Button", "pressedColor": [0.85, 0.85, 0.85, 1]}],
               [obj("Play", [rect(size * 0.46, size * 0.46), image("UI/Shop/play", (1, 1, 1, 0.95),
                                                                     raycastTarget=False)])])


def picker_scene():
    tabs = []
    for i, name in enumerate(CATEGORIES):
        x = -255 + i * 170
        tabs.append(obj(f"Tab{i + 1}", [
            rect(160, 84), image("UI/button", (0.98, 0.6, 0.72, 1), imageType="Sliced", sliceBorder=30),
            {"type": "Button", "onClick": [{"object": "/Canvas/Scroll", "message": "OnTypeSelectionClicked",
                                            "arg": i + 1}]},
        ], [
            # The marker comes first: the picker shows the first child of the chosen tab.
            obj("Marker", [rect(120, 12), image("UI/bar", (0.36, 0.16, 0.5, 1), raycastTarget=False)],
                position=(0, -56, 0)),
            obj("Caption", [rect(150, 70), label(name, 32, [1, 1, 1, 1])]),
        ], position=(x, 0, 0)))
    counts = [sum(1 for l in LEVELS if l[1] == c) for c in CATEGORIES]
    template = obj("LevelButton", [
        rect(300, 300, (0.5, 1), (0.5, 1)), image(None, (1, 1, 1, 1)),
        {"type": "Button", "pressedColor": [0.85, 0.85, 0.85, 1], "disabledColor": [0.8, 0.8, 0.8, 1]},
    ], [lock_overlay(300)], active=False)
    scroll = obj("Scroll", [
        rect(680, 960, (0.5, 1), (0.5, 1)),
        image("UI/panel", (1, 1, 1, 0.5), imageType="Sliced", sliceBorder=24),
        {"type": "ScrollView", "vertical": True, "horizontal": False},
        {"type": "ScrollSanp",
         "_sprites": [f"LevelThumbnails/{n + 1}" for n in range(len(LEVELS))],
         "ScrollPanel": "/Canvas/Scroll/Content",
         "buttonTemplate": "/Canvas/LevelButton",
         "videoCountArray": [l[3] for l in LEVELS],
         "_countArray": counts,
         "TypeBarPanel": "/Canvas/TypeBar"},
    ], [obj("Content", [rect(10, 10, (0.5, 1), (0.5, 1)),
                        {"type": "UiGrid", "arrangement": 0, "cellWidth": 320, "cellHeight": 318,
                         "maxPerLine": 2}], position=(-160, -12, 0))], position=(0, -290, 0))
    canvas = obj("Canvas", [{"type": "UiCanvas", "referenceResolution": [720, 1280], "expand": True}], [
        obj("Title", [rect(680, 90, (0.5, 1), (0.5, 1)), label("Slime levels", 56, INK)], position=(0, -70, 0)),
        obj("TypeBar", [rect(680, 90, (0.5, 1), (0.5, 1))], tabs, position=(0, -175, 0)),
        scroll,
        template,
    ])
    camera = obj("Main Camera", [{"type": "Camera", "fieldOfView": 60, "backgroundColor": [0.97, 0.92, 0.97, 1]}],
                 position=(0, 0, -10))
    camera["tag"] = "MainCamera"
    return {"objects": [camera, canvas]}


def slime_scene():
    camera = obj("Main Camera", [{"type": "Camera", "fieldOfView": 60, "backgroundColor": [0.96, 0.93, 0.98, 1]}],
                 position=(0, -0.9, -17))
    camera["tag"] = "MainCamera"
    light = obj("DirectionalLight", [{"type": "Light", "intensity": 1.0}], position=(0, 4, -8), rotation=(22, -14, 0))
    slime = obj("Slime", [
        {"type": "MeshFilter"},
        {"type": "MeshRenderer", "material": "DefaultMaterials/LevelSlime"},
        {"type": "GameManager", "isLevelScene": True, "DirectionalLight": "/DirectionalLight",
         "_downPanel": "/Canvas/DownPanel", "_downPanelCanvas": "/Canvas/DownPanel",
         "_levelText": "/Canvas/DownPanel/Level/Number"},
    ], [
        obj("SlimeMove", [{"type": "AudioSource", "clip": "LatticeLab/SlimeMove", "loop": True, "volume": 0}],
            position=(0, 0, -1)),
        obj("Childrens", []),
    ])
    deco_buttons = []
    for k, kind in zip(range(2, 6), DECORATIONS[:4]):
        number, _, template, _, _, _, _ = kind
        x = -130 + (k - 2) * 100
        deco_buttons.append(obj(f"Deco{k}", [
            rect(92, 92), image(f"DefaultDecorations/{template}1"),
            {"type": "Button", "onClick": [{"object": "/Slime", "message": "OnLoadChildElements", "arg": number}]},
        ], [lock_overlay(92)], position=(x, 0, 0)))
    panel_children = [
        obj("Back", [rect(72, 92), image("UI/button", (0.98, 0.6, 0.72, 1), imageType="Sliced", sliceBorder=30),
                     {"type": "Button", "onClick": [{"object": "/Slime", "message": "BackToMainMenu"}]}],
            [obj("Caption", [rect(72, 80), label("\u2039", 64, [1, 1, 1, 1])], position=(-2, 4, 0))],
            position=(-305, 0, 0)),
        obj("Level", [rect(84, 84), image("UI/star", (1, 0.82, 0.35, 1), raycastTarget=False)],
            [obj("Number", [rect(84, 60), label("0", 30, INK)], position=(0, -4, 0))], position=(-222, 0, 0)),
    ] + deco_buttons + [
        obj("Clear", [rect(118, 92), image("UI/button", (0.6, 0.75, 0.95, 1), imageType="Sliced", sliceBorder=30),
                      {"type": "Button", "interactable": False,
                       "onClick": [{"object": "/Slime", "message": "ClearButtonClicked"}]}],
            [obj("Caption", [rect(110, 70), label("Clear", 30, [1, 1, 1, 1])])], position=(283, 0, 0)),
    ]
    canvas = obj("Canvas", [{"type": "UiCanvas", "referenceResolution": [720, 1280], "expand": True}], [
        obj("DownPanel", [rect(700, 130, (0.5, 0), (0.5, 0)),
                          image("UI/panel", (1, 1, 1, 0.7), imageType="Sliced", sliceBorder=24),
                          {"type": "FadeGroup", "alpha": 1, "interactable": True}], panel_children,
            position=(0, 24, 0)),
    ])
    return {"objects": [camera, light, slime, canvas]}


def main():
    for n, (name, category, texture, _, tweaks) in enumerate(LEVELS, start=1):
        write_json(os.path.join(ROOT, "DefaultLevelData", f"{n}.json"), level_record(n, name, category, texture, tweaks))
    for number, name, template, variants, count, scale, smooth in DECORATIONS:
        write_json(os.path.join(ROOT, "DefaultChildData", f"{number}.json"), {
            "decoName": name,
            "childObject": template,
            "childMaterials": [{"mainTx": template, "smoothness": smooth} for _ in range(variants)],
            "childCount": count,
        })
        write_json(os.path.join(ROOT, "DefaultMeshes", f"{template}.json"), obj(template, [
            {"type": "MeshFilter", "mesh": "DefaultMeshes/Meshes/DecoQuad"},
            {"type": "MeshRenderer", "material": "DefaultMaterials/Decoration"},
        ], scale=(scale, scale, scale)))
    # A unit quad facing the camera (which looks along +z), pictures upright.
    write_json(os.path.join(ROOT, "DefaultMeshes", "Meshes", "DecoQuad.json"), {
        "vertices": [-0.5, -0.5, 0, 0.5, -0.5, 0, 0.5, 0.5, 0, -0.5, 0.5, 0],
        "normals": [0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1],
        "uv": [0, 0, 1, 0, 1, 1, 0, 1],
        "triangles": [0, 2, 1, 0, 3, 2],
    })
    write_json(os.path.join(ROOT, "DefaultMaterials", "LevelSlime.json"), {
        "shader": "Standard",
        "colors": {"_Color": [1, 1, 1, 1], "_EmisColor": [1, 1, 1, 1], "_EmissionColor": [0, 0, 0, 1]},
        "floats": {"_Glossiness": 0.85, "_GlossMapScale": 0.5, "_Metallic": 0.0, "_BumpScale": 1.0},
        "textures": {"_MainTex": {"path": "DefaultTextures/LatticeSwirl"}},
    })
    # The pictures are lit already: drawn unlit, blended by their alpha, writing no depth
    # so that neighbours overlap softly.
    write_json(os.path.join(ROOT, "DefaultMaterials", "Decoration.json"), {
        "shader": "Unlit/Transparent",
        "renderQueue": 3000,
        "colors": {"_Color": [1, 1, 1, 1]},
        "floats": {"_SrcBlend": 5, "_DstBlend": 10, "_ZWrite": 0, "_Glossiness": 0.8},
    })
    write_json(os.path.join(ROOT, "Scenes", "LevelPickerLab.json"), picker_scene())
    write_json(os.path.join(ROOT, "Scenes", "DefaultSlimeScene.json"), slime_scene())
    with open(os.path.join(ROOT, "DefaultLevelData", "README.md"), "w") as f:
        f.write("# Levels\n\nWritten by `tools/gen_levels.py` (this list too; do not edit by hand). "
                "Level n is `n.json`;\nits picture in the picker is `LevelThumbnails/n.png`, rendered from the "
                "level by\n`tools/render_level_thumbnails.py`.\n\n| Level | Name | Category | Texture | Videos |\n"
                "|---|---|---|---|---|\n")
        for n, (name, category, texture, videos, _) in enumerate(LEVELS, start=1):
            f.write(f"| {n} | {name} | {category} | {texture} | {videos} |\n")


if __name__ == "__main__":
    main()
