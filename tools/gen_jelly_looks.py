#!/usr/bin/env python3
"""Writes the slime looks (jelly materials) and which preset wears which, deterministically.

  assets/Materials/Jelly/<Look>.json   one material per look for the jelly shader:
      _Color           body colour (thin parts glow lighter, thick ones deepen)
      _Clarity         0 opaque .. 1 clear (thin parts show what is behind)
      _Density         how fast the colour deepens with thickness, per unit
      _Glitter, _Pearl flakes that catch the light; thin-film shimmer
      _MainTex         optional picture on the slime (one of the level textures, once across)
  assets/Scenes/Sandbox.json           the sandbox's SandboxControls "looks", one per preset

Usage: python3 tools/gen_jelly_looks.py [repo root]
"""
import json
import os
import sys

ENV = {"_EnvMap": {"path": "Materials/Jelly/StudioEnv"}, "_EnvBlur": {"path": "Materials/Jelly/StudioEnvBlur"}}


def look(color, clarity=0.0, density=2.2, gloss=0.92, glitter=0.0, pearl=0.0, texture=None,
         env=1.0, shadow=0.35, shadow_color=(0.3, 0.22, 0.42), main_tex=None):
    """One jelly material. `texture` names a level texture under DefaultTextures/, `main_tex`
    any picture by its full resource path (the catalogues' and the maker's looks)."""
    clear = clarity > 0
    m = {
        "shader": "Gloop/Jelly",
        "colors": {"_Color": [*color, 1], "_ShadowColor": [*shadow_color, 1]},
        "floats": {
            "_Glossiness": gloss, "_Clarity": clarity, "_Density": density, "_Glitter": glitter, "_Pearl": pearl,
            "_EnvIntensity": env, "_ShadowStrength": shadow * (0.7 if clear else 1.0),
            # Clear jelly blends over what is behind it (its colour already multiplied by its
            # coverage); opaque jelly simply replaces it.
            "_SrcBlend": 1, "_DstBlend": 10 if clear else 0, "_ZWrite": 1,
        },
        "textures": dict(ENV),
    }
    if clear:
        m["renderQueue"] = 3000
    if texture or main_tex:
        m["textures"]["_MainTex"] = {"path": main_tex or "DefaultTextures/" + texture}
    return m


def fading(m, grey=0.7):
    """The maker's variant of a look: it starts grey and fades through its colour's alpha
    (the maker tints it and switches it to opaque once the colour is in), so it blends by
    alpha and lays no depth until then. Only opaque looks take this: an opaque switch
    would take a clear one's clarity away halfway through the making."""
    if m["floats"]["_Clarity"] > 0:
        raise ValueError("a fading look must be opaque")
    m["colors"]["_Color"] = [grey, grey, grey, 1]
    m["floats"].update({"_SrcBlend": 5, "_DstBlend": 10, "_ZWrite": 0})
    m["keywords"] = ["_ALPHABLEND_ON"]
    m["renderQueue"] = 3000
    return m


LOOKS = {
    "Mint": look((0.36, 0.86, 0.66)),
    "Strawberry": look((0.98, 0.28, 0.38), clarity=0.75, density=1.6),
    "Peach": look((1.0, 0.86, 0.78), gloss=0.8, texture="Peach"),
    "Lagoon": look((0.22, 0.62, 1.0), clarity=0.85, density=1.3),
    "Honey": look((1.0, 0.8, 0.45), clarity=0.55, density=1.8, texture="Honey"),
    "Ocean": look((0.75, 0.95, 1.0), clarity=0.6, density=1.5, texture="Ocean"),
    "LilacPearl": look((0.8, 0.72, 1.0), pearl=0.9),
    "Bubblegum": look((1.0, 0.85, 0.92), texture="Bubblegum"),
    "Glass": look((0.55, 0.85, 1.0), clarity=0.9, density=1.2, gloss=0.97),
    "Lemon": look((1.0, 0.9, 0.28), density=2.6),
    "Ooze": look((0.85, 1.0, 0.8), texture="SlimeOoze", density=1.6),
    "FizzyLime": look((0.6, 1.0, 0.35), clarity=0.65, density=1.5, glitter=0.6),
    "Marble": look((1.0, 0.95, 0.97), texture="Marble", gloss=0.95),
    "Candy": look((1.0, 1.0, 1.0), texture="CandyStripes"),
    "Galaxy": look((0.8, 0.75, 1.0), texture="Galaxy", glitter=0.8, density=1.2,
                   shadow_color=(0.2, 0.15, 0.35)),
    "Crystal": look((0.9, 0.97, 1.0), clarity=0.5, texture="Crystal", gloss=0.97),
    "LavaLamp": look((1.0, 0.9, 0.95), texture="LavaLamp"),
    "Rainbow": look((1.0, 1.0, 1.0), texture="Rainbow", glitter=0.7),
    "Lemonade": look((1.0, 0.97, 0.75), clarity=0.7, density=1.2, texture="Lemonade"),
    "Butter": look((1.0, 0.95, 0.8), texture="Butter", gloss=0.8),
    "Cherry": look((0.86, 0.08, 0.2), density=2.8, gloss=0.95),
    "Unicorn": look((1.0, 1.0, 1.0), texture="Unicorn", pearl=0.45),
    "CottonCandy": look((1.0, 0.96, 1.0), texture="CottonCandy", gloss=0.85),
    "Aurora": look((0.85, 0.95, 1.0), texture="Aurora", glitter=0.3),
    "Holographic": look((0.92, 0.9, 1.0), texture="HolographicSwirl", pearl=0.7, glitter=0.5),
    "Chocolate": look((0.45, 0.27, 0.18), density=3.0, gloss=0.88, shadow_color=(0.25, 0.16, 0.2)),
    "GrapeJelly": look((0.85, 0.7, 1.0), clarity=0.7, density=1.6, texture="GrapeJelly"),
    "MintChip": look((0.9, 1.0, 0.95), texture="MintChip"),
    "PearlWhite": look((0.97, 0.96, 0.98), pearl=0.6, density=1.0),
    "Canvas": look((0.98, 0.98, 0.97), gloss=0.6, env=0.6, density=0.5),
}

# The look each preset wears, by preset number (names in tools/gen_slime_meshes.py).
PRESET_LOOKS = [
    "Mint",          # 0 Plain springy
    "Strawberry",    # 1 Stiff jelly
    "Peach",         # 2 Soft dough
    "Lagoon",        # 3 Runny water
    "Honey",         # 4 Syrup
    "Ocean",         # 5 Lake
    "LilacPearl",    # 6 Ripples
    "Bubblegum",     # 7 Swell
    "Glass",         # 8 Drop ripple
    "Lemon",         # 9 Bouncy
    "Ooze",          # 10 Wriggly
    "FizzyLime",     # 11 Fizzy
    "Marble",        # 12 Oval springy
    "Candy",         # 13 Square pad
    "Galaxy",        # 14 Dome
    "Lagoon",        # 15 Oval water
    "Crystal",       # 16 Stiff pad
    "LavaLamp",      # 17 Wriggly pad
    "Rainbow",       # 18 Lively
    "Lemonade",      # 19 Bubbly water
    "Butter",        # 20 Slow dough
    "Cherry",        # 21 Rubber
    "Unicorn",       # 22 Oval ripples
    "CottonCandy",   # 23 Pad drop ripple
    "Aurora",        # 24 Dome bouncy
    "Holographic",   # 25 Oval fizzy
    "Chocolate",     # 26 Mud
    "GrapeJelly",    # 27 Wobbly
    "Ocean",         # 28 Pad lake
    "MintChip",      # 29 Jelly swell
    "PearlWhite",    # 30 Dome plain
    "Canvas",        # 31 Canvas
]


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    out_dir = os.path.join(root, "assets", "Materials", "Jelly")
    scene_path = os.path.join(root, "assets", "Scenes", "Sandbox.json")
    os.makedirs(out_dir, exist_ok=True)
    for name, m in LOOKS.items():
        with open(os.path.join(out_dir, name + ".json"), "w") as f:
            json.dump(m, f, indent=1)
            f.write("\n")
    with open(scene_path) as f:
        scene = json.load(f)
    found = False
    for obj in scene["objects"]:
        for c in obj.get("components", []):
            if c.get("type") == "SandboxControls":
                c["looks"] = ["Materials/Jelly/" + n for n in PRESET_LOOKS]
                found = True
    if not found:
        sys.exit("gen_jelly_looks: no SandboxControls in " + scene_path)
    with open(scene_path, "w") as f:
        f.write(json.dumps(scene, indent=1) + "\n")
    print(f"{len(LOOKS)} looks, {len(PRESET_LOOKS)} presets dressed")


if __name__ == "__main__":
    main()
