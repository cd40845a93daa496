#!/usr/bin/env python3
"""Writes the scenes of the game's flow under assets/Scenes/: the splash (SplashScene), the
menu (MainMenuScene) with its idle slime, its choice buttons and its settings card, the
waiting scene (WaitingScene), the loading scene (LoadingScene), the level picker
(LevelsScene, from tools/gen_levels.py) with its way back, and the scene list
BuildSettings.json with the splash first.

The menu's slime is the one the ShopLab scene kneads (the same presets table, material,
squelch and motion sound); the effect sets the presets refer to are copied from the SlimeLab
scene, so "/EffectSets/..." paths mean the same in every scene.

Deterministic: the same inputs give the same bytes. Usage: python3 tools/gen_flow_scenes.py
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scene_kit as kit  # noqa: E402
from scene_kit import image, label, rect, send, stretch  # noqa: E402

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SCENES = os.path.join(ROOT, "assets", "Scenes")

# The game's scenes first (the splash at index 0, where the runner and the page start), then
# the development scenes, which no menu reaches. Scenes other work adds are kept after these.
GAME_SCENES = ["SplashScene", "MainMenuScene", "WaitingScene", "LoadingScene", "CreateGameScene", "LevelsScene",
               "DefaultSlimeScene"]
MENU_INDEX = GAME_SCENES.index("MainMenuScene")

INK = [0.32, 0.17, 0.45, 1]
INK_SOFT = [0.32, 0.17, 0.45, 0.72]
WHITE = [1, 1, 1, 1]
BACKGROUND = [0.95, 0.91, 0.98, 1]
PINK = [0.98, 0.47, 0.66, 1]
MINT = [0.36, 0.78, 0.62, 1]
LILAC = [0.62, 0.5, 0.9, 1]
CARD = [1, 1, 1, 0.92]
BAR_BACK = [0.86, 0.8, 0.93, 1]


# --- building blocks ----------------------------------------------------------------------

def obj(name, components=(), children=(), position=(0, 0, 0), rotation=(0, 0, 0), active=True, tag=None):
    """These scenes write every object's rotation and scale."""
    return kit.obj(name, components, children, position, active, rotation, (1, 1, 1), tag)


def click_sound():
    return send("/Sound", "PlaySound", "button")


def button(*messages):
    return {"type": "Button", "onClick": list(messages) + [click_sound()]}


def camera(fit=None):
    comps = [{"type": "Camera", "fieldOfView": 60, "backgroundColor": BACKGROUND}]
    if fit:
        comps.append(fit)
    return obj("Main Camera", comps, position=(0, 13, -0.6), rotation=(90, 0, 0), tag="MainCamera")


def canvas(children):
    return obj("Canvas", [{"type": "UiCanvas", "referenceResolution": [720, 1280], "expand": True}],
               children)


def sound():
    return obj("Sound", [{"type": "AudioSource"},
                         {"type": "SoundPlayer", "loopSoundSource": "/Sound", "sources": ["/Sound"]}])


def icon_button(name, icon, position, messages, anchor, pivot, size=92):
    """A white card with a tinted icon that is the button."""
    return obj(name, [rect((size, size), anchor, pivot), image("UI/button", CARD, sliced=30), button(*messages)],
               [obj("Icon", [rect((size - 30, size - 30)), image(icon, INK, raycast=False)])], position=position)


def wide_button(name, text, icon, color, position, messages, size=(540, 118), active=True):
    w, h = size
    return obj(name, [rect(size, (0.5, 0), (0.5, 0)), image("UI/button", color, sliced=30), button(*messages)], [
        obj("Icon", [rect((h - 40, h - 40), (0, 0.5), (0, 0.5)), image(icon, WHITE, raycast=False)],
            position=(34, 0, 0)),
        obj("Caption", [rect((w - h - 40, h - 10), (1, 0.5), (1, 0.5)), label(text, 44, WHITE, "MiddleLeft")],
            position=(-20, 0, 0)),
    ], position=position, active=active)


def loading_bar(prefix):
    """The pulsing label and the bar under it, centred; paths start at `prefix`."""
    return obj("Loading", [rect((560, 200))], [
        obj("Label", [rect((560, 80), (0.5, 1), (0.5, 1)), label("Loading...", 48, INK)]),
        obj("Back", [rect((480, 28), (0.5, 0), (0.5, 0)), image("UI/bar", BAR_BACK, raycast=False, sliced=12)],
            [obj("Fill", [stretch(), image("UI/bar", PINK, raycast=False, imageType="Filled", fillAmount=0)])],
            position=(0, 40, 0)),
    ], position=(0, -40, 0))


# --- scenes -------------------------------------------------------------------------------

def splash_scene():
    return {"objects": [
        camera(),
        obj("Splash", [{"type": "SplashScreen"}]),
        canvas([
            obj("Icon", [rect((300, 300)), image("Icons/icon-256", WHITE, raycast=False)], position=(0, 90, 0)),
            obj("Title", [rect((600, 130)), label("Gloop", 104, INK)], position=(0, -140, 0)),
            obj("Tagline", [rect((640, 60)), label("a slime to squish", 34, INK_SOFT)], position=(0, -225, 0)),
        ]),
    ]}


def effect_sets():
    with open(os.path.join(SCENES, "SlimeLab.json")) as f:
        lab = json.load(f)
    for o in lab["objects"]:
        if o["name"] == "EffectSets":
            return o
    raise SystemExit("SlimeLab has no EffectSets")


MENU_PRESET = 0  # of the shared preset table


def menu_slime_settings():
    """The menu's table holds just its start preset and that preset's mesh, copied from the
    shared table: the menu opens before the rest of the game has downloaded on the web, and
    the other meshes would triple what a first visit fetches."""
    with open(os.path.join(ROOT, "assets", "Presets", "SlimePresets.json")) as f:
        table = json.load(f)
    preset = dict(table["slimeSettings"][MENU_PRESET])
    mesh = table["meshSettings"][preset["meshNumber"]]
    preset["meshNumber"] = 0
    return {"type": "SlimeSettings", "isSceneMenu": True, "startSettingsIndex": 0, "cloth": "/Slime", "msi": 0,
            "meshSettings": [mesh], "slimeSettings": [preset]}


def idle_slime():
    # Grid does not activate the slime itself: Menu_ActiveSlimeOnStart does, three frames in.
    return obj("Slime", [
        {"type": "SkinnedMeshRenderer", "material": "Materials/SlimeLab"},
        {"type": "Cloth"},
        {"type": "BoxCollider", "center": [0, 0, 1], "size": [6.8, 6.8, 1]},
        {"type": "MeshDeformer", "tr": "/Frame3D", "sqrMagn_FingerRadius": 0.64, "sqrMagn_stopFollowToFingerLength": 4},
        {"type": "Grid", "autoActivate": False},
        {"type": "MeshDeformerInput", "maxTouches": 10, "forceOffset": 0.1},
        {"type": "Menu_SlimeSound", "slimeSound": "Sounds/squelchWet"},
        {"type": "SlimeTouchEvents", "onTouchStart": [send("/Slime", "Touch")],
         "onTouchEnd": [send("/Slime", "DontTuch")]},
        {"type": "SlimeMotionSound"},
        {"type": "Menu_ActiveSlimeOnStart", "slime": "/Slime"},
    ], position=(0, 0, -0.9), rotation=(90, 0, 0))


SETTINGS = "/Canvas/Settings"
CARD_PATH = SETTINGS + "/Card"


def toggle_row(name, caption, y, icon_on, component):
    icon = "/".join([CARD_PATH, name, "Toggle", "Icon"])
    comp = dict(component)
    comp["spr"] = icon
    comp["spriteOn"] = icon_on
    comp["spriteOff"] = icon_on.replace("_on", "_off")
    toggle = obj("Toggle", [rect((92, 92), (0, 0.5), (0, 0.5)), image("UI/button", [0.95, 0.91, 0.98, 1], sliced=30)],
                 [obj("Icon", [rect((62, 62)), image(icon_on, INK), {"type": "Button", "onClick": [
                     send(icon, "OnClick"), click_sound()]}, comp])])
    return obj(name, [rect((480, 100))], [
        toggle,
        obj("Caption", [rect((360, 90), (1, 0.5), (1, 0.5)), label(caption, 40, INK, "MiddleLeft")]),
    ], position=(0, y, 0))


def settings_panel():
    settings = "/Canvas/Settings"
    card_button = lambda name, text, icon, color, y, messages: obj(  # noqa: E731
        name, [rect((480, 104)), image("UI/button", color, sliced=30), button(*messages)], [
            obj("Icon", [rect((64, 64), (0, 0.5), (0, 0.5)), image(icon, WHITE, raycast=False)], position=(30, 0, 0)),
            obj("Caption", [rect((370, 94), (1, 0.5), (1, 0.5)), label(text, 38, WHITE, "MiddleLeft")],
                position=(-14, 0, 0)),
        ], position=(0, y, 0))
    card = obj("Card", [rect((600, 860)), image("UI/panel", WHITE, sliced=24)], [
        obj("Title", [rect((440, 90), (0.5, 1), (0.5, 1)), label("Settings", 54, INK)], position=(0, -34, 0)),
        icon_button("Close", "UI/Menu/close", (-22, -22, 0), [send(settings, "Close")], (1, 1), (1, 1), size=84),
        toggle_row("Sound", "Sound", 220, "UI/Shop/sound_on",
                   {"type": "SoundVolumeController", "btn": CARD_PATH + "/Sound/Toggle/Icon",
                    "btnSounds": CARD_PATH + "/Vibration/Toggle/Icon"}),
        toggle_row("Vibration", "Vibration", 105, "UI/Shop/haptics_on", {"type": "HapticsToggle"}),
        card_button("Backup", "Back up my data", "UI/Menu/backup", MINT, -40, [send(settings, "Backup")]),
        card_button("Restore", "Restore a backup", "UI/Menu/restore", LILAC, -164, [send(settings, "Restore")]),
        obj("Message", [rect((520, 150)), label("", 27, INK_SOFT)], position=(0, -320, 0)),
    ])
    return obj("Settings", [stretch(), image(None, [0.18, 0.1, 0.28, 0.45]),
                            {"type": "MenuSettings", "panel": settings, "message": CARD_PATH + "/Message"}],
               [card], active=True)


def main_menu_scene():
    return {"objects": [
        # The idle slime fills the room between the tagline and the buttons on any screen.
        camera({"type": "CameraFit", "target": "/Slime", "avoid": ["/Canvas/Tagline", "/Canvas/Buttons"],
                "margin": 0.05}),
        # From the screen's top left, as in the play scene: the highlight sits up on the crown.
        obj("Light", [{"type": "Light", "intensity": 1.0}], position=(0, 10, -4), rotation=(60, 135, 0)),
        # The frame the fingers' pulls are taken in, tilted as the dome's crown is.
        obj("Frame3D", rotation=(70, 0, 0)),
        effect_sets(),
        idle_slime(),
        obj("SlimeSettings", [menu_slime_settings()]),
        sound(),
        obj("SceneButtons", [{"type": "LoadNextScene"}]),
        obj("LevelButtons", [{"type": "LoadNextScene", "sceneName": "LevelsScene"}]),
        canvas([
            obj("Title", [rect((600, 130), (0.5, 1), (0.5, 1)), label("Gloop", 104, INK)], position=(0, -70, 0)),
            obj("Tagline", [rect((640, 50), (0.5, 1), (0.5, 1)), label("touch the slime", 32, INK_SOFT)],
                position=(0, -190, 0)),
            icon_button("SettingsButton", "UI/Menu/settings", (-24, -28, 0), [send(SETTINGS, "Open")], (1, 1), (1, 1)),
            obj("Buttons", [rect((720, 460), (0.5, 0), (0.5, 0))], [
                wide_button("MySlimes", "My slimes", "UI/Menu/collection", PINK, (0, 316, 0),
                            [send("/SceneButtons", "ButtonClicked", 1)]),
                wide_button("Draw", "Draw", "UI/Menu/draw", MINT, (0, 182, 0),
                            [send("/SceneButtons", "ButtonClicked", 3)]),
                wide_button("Levels", "Slime levels", "UI/Menu/levels", LILAC, (0, 48, 0),
                            [send("/LevelButtons", "ButtonClicked", 1)]),
            ]),
            settings_panel(),
        ]),
    ]}


def waiting_scene():
    return {"objects": [
        camera(),
        obj("Waiting", [{"type": "WaitingHandler"},
                        {"type": "LoadProgressBar", "bar": "/Canvas/Loading/Back/Fill",
                         "label": "/Canvas/Loading/Label"}]),
        canvas([loading_bar("/Canvas/Loading")]),
    ]}


def loading_scene():
    return {"objects": [
        camera(),
        obj("Loading", [{"type": "LoadingHandler", "scene": MENU_INDEX, "loadingText": "/Canvas/Loading/Label",
                         "progressBar": "/Canvas/Loading/Back/Fill"}]),
        canvas([loading_bar("/Canvas/Loading")]),
    ]}


def levels_scene():
    """The level picker of tools/gen_levels.py, as a scene of the game with a way back. Its 24
    level pictures are too many for a first visit on the web, so it is a scene of its own,
    reached through the waiting scene (which waits for them), not a screen of the menu."""
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import gen_levels
    scene = gen_levels.picker_scene()
    for o in scene["objects"]:
        if o["name"] == "Canvas":
            o["children"].append(obj("BtnHome", [
                rect((170, 84), (0, 1), (0, 1)), image("UI/button", PINK, sliced=30),
                button(send("/Canvas/BtnHome", "OnClick")),
                {"type": "LoadLevelOnClick", "levelName": "MainMenuScene"},
            ], [obj("Caption", [rect((160, 76)), label("Menu", 36, WHITE)])], position=(20, -20, 0)))
    scene["objects"].append(sound())
    return scene


def build_settings():
    path = os.path.join(SCENES, "BuildSettings.json")
    existing = []
    if os.path.exists(path):
        with open(path) as f:
            existing = json.load(f).get("scenes", [])
    present = set(n[:-5] for n in os.listdir(SCENES) if n.endswith(".json") and n != "BuildSettings.json")
    game = [s for s in GAME_SCENES if s in present or s in ("SplashScene", "MainMenuScene", "WaitingScene",
                                                             "LoadingScene", "LevelsScene")]
    if game[MENU_INDEX] != "MainMenuScene":
        raise SystemExit("the loading scene's build index would not be the menu's")
    rest = [s for s in existing if s not in GAME_SCENES]
    return {"scenes": game + rest}


def write(name, scene):
    with open(os.path.join(SCENES, name + ".json"), "w") as f:
        json.dump(scene, f, indent=1)
        f.write("\n")
    print("wrote", os.path.join("assets", "Scenes", name + ".json"))


def main():
    write("SplashScene", splash_scene())
    write("MainMenuScene", main_menu_scene())
    write("WaitingScene", waiting_scene())
    write("LoadingScene", loading_scene())
    write("LevelsScene", levels_scene())
    scenes = build_settings()
    with open(os.path.join(SCENES, "BuildSettings.json"), "w") as f:
        json.dump(scenes, f)
    print("wrote", os.path.join("assets", "Scenes", "BuildSettings.json"))


if __name__ == "__main__":
    main()
