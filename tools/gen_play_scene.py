#!/usr/bin/env python3
"""Writes the play scene assets/Scenes/CreateGameScene.json: the slime, the play and maker
controllers, the collection, the maker's three choice panels with their loaders, the sell
window, the coin counter and the templates of items, coins and cups.

The cup and the new-slime entry are prefabs under assets/Prefabs/Play/, so
the references inside them resolve within each copy. The maker's lists (textures, colours, gradients, items) come from the content manifest
assets/Maker/Catalogue.json written by tools/gen_maker_content.py, so the scene always names
pictures that exist. The effect sets that the slime presets refer to are copied from the
SlimeLab scene, so "/EffectSets/..." paths mean the same in both.

The catalogues, the ready-made slimes' screen, the tab bar and the drawing mode come from
tools/catalogue_scene.py, which reads assets/Catalogues/Catalogue.json (tools/gen_catalogues.py).

Deterministic: the same inputs give the same bytes. Usage: python3 tools/gen_play_scene.py
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import catalogue_scene as C  # noqa: E402
from scene_kit import image, label, obj, rect, send, stretch  # noqa: E402,F401

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
ASSETS = os.path.join(ROOT, "assets")
OUT = os.path.join(ASSETS, "Scenes", "CreateGameScene.json")
PREFAB_DIR = os.path.join(ASSETS, "Prefabs", "Play")
PREFABS = "Prefabs/Play/"  # the cup and the new-slime entry

# Reference canvas: the phone the pictures are drawn for.
CANVAS_W, CANVAS_H = 1080, 1920

INK = [0.32, 0.17, 0.45, 1]
WHITE = [1, 1, 1, 1]
PANEL = [1, 1, 1, 0.96]
BACKGROUND = [0.97, 0.93, 0.99, 1]
ACCENT = [0.98, 0.47, 0.66, 1]
ACCENT_SOFT = [0.99, 0.82, 0.9, 1]
MINT = [0.42, 0.85, 0.66, 1]


# --- building blocks ----------------------------------------------------------------------

def button(*messages):
    return {"type": "Button", "onClick": list(messages)}


def caption(text, size, w, h, color=WHITE):
    return obj("Caption", [rect((w, h)), label(text, size, color)])


def text_button(name, text, size, position, messages, anchor=(0.5, 0.5), pivot=(0.5, 0.5), color=ACCENT,
                font=44, active=True):
    return obj(name, [rect(size, anchor, pivot), image("UI/button", color, sliced=30), button(*messages)],
               [caption(text, font, size[0] - 20, size[1] - 10)], position=position, active=active)


GAME = "/Game"  # the controllers' object


def load_catalogue():
    path = os.path.join(ASSETS, "Maker", "Catalogue.json")
    with open(path) as f:
        return json.load(f)


def effect_sets():
    with open(os.path.join(ASSETS, "Scenes", "SlimeLab.json")) as f:
        lab = json.load(f)
    for o in lab["objects"]:
        if o["name"] == "EffectSets":
            return o
    raise SystemExit("SlimeLab has no EffectSets")


# --- panels -----------------------------------------------------------------------------------

MAKER = "/Canvas/SelectContainer/MakerContainer"
GLOBAL = MAKER + "/GlobalContainer"
PANEL_H = 760


def choice_page(path, name, per_line, cell):
    """One tab page: a scrolling grid that its catalogue loader (OptimizationMake) fills from
    the page's record file each time the tab opens."""
    page_path = path + "/" + name
    grid_path = page_path + "/Scroll/Grid"
    rows_w = per_line * cell
    grid_position = (-(rows_w - cell) / 2, -10, 0)
    grid = obj("Grid", [rect((10, 10), (0.5, 1), (0.5, 1)),
                        {"type": "UiGrid", "arrangement": 0, "cellWidth": cell, "cellHeight": cell,
                         "maxPerLine": per_line}],
               position=grid_position)
    scroll = obj("Scroll", [rect((1040, PANEL_H - 230), (0.5, 1), (0.5, 1)), image(None, [1, 1, 1, 0.01]),
                            {"type": "ScrollView", "vertical": True, "horizontal": False, "content": grid_path}],
                 [grid], position=(0, -200, 0))
    loader = C.maker_loader(C.manifest(), name, grid_path, grid_position, per_line, cell)
    return obj(name, [stretch(), loader], [scroll], active=False)


def tab(name, text, index, kind, page_path, x):
    return obj(name, [rect((300, 96), (0.5, 1), (0.5, 1)), image("UI/button", ACCENT_SOFT, sliced=30),
                      button(send("", "OnClick")),
                      {"type": "MakeTab", "tabIndex": index, "tabType": kind, "container": page_path,
                       "optim_Make": page_path},
                      {"type": "TabLook", "marker": page_path.rsplit("/", 1)[0] + "/Tabs/" + name + "/On"}],
               [obj("On", [rect((300, 96)), image("UI/button", ACCENT, sliced=30, raycast=False)], active=False),
                caption(text, 38, 280, 86, INK)],
               position=(x, -90, 0))


def panel(name, path, title, tabs_spec, kind, per_line, cell, cover=True):
    """A choice panel: title, a tab strip and one page per tab. Returns (object, tab paths)."""
    pages, tabs, tab_paths = [], [], []
    xs = [(i - (len(tabs_spec) - 1) / 2) * 330 for i in range(len(tabs_spec))]
    for i, (tab_name, tab_text, page_name) in enumerate(tabs_spec):
        page_path = path + "/" + page_name
        pages.append(choice_page(path, page_name, per_line, cell))
        tabs.append(tab(tab_name, tab_text, i, kind, page_path, xs[i]))
        tab_paths.append(path + "/Tabs/" + tab_name)
    # An opaque backing: the later panels cover the ones under them in the same container.
    comps = [stretch(), image("UI/panel", PANEL, sliced=24, raycast=cover)]
    return obj(name, comps, [obj("Title", [rect((900, 70), (0.5, 1), (0.5, 1)), label(title, 46)],
                                 position=(0, -16, 0)),
                             obj("Tabs", [stretch()], tabs)] + pages), tab_paths


def maker_container(cat):
    # The pages' records (which choice, its preset, its lock) are the catalogue files of
    # tools/gen_catalogues.py, one per page.
    colors_panel, color_tabs = panel(
        "ColorPanel", GLOBAL + "/ColorPanel", "Pick a colour",
        [("ColorsTab0", "Colours", "ColorsPage0"), ("ColorsTab1", "Gradients", "ColorsPage1")], 1, 6, 172)
    s1, texture_tabs = panel(
        "S1_container", GLOBAL + "/S1_container", "Pick a slime",
        [("TexturesTab0", "Classic", "TexturesPage0"), ("TexturesTab1", "Sparkle", "TexturesPage1")], 0, 4, 240)
    s3, item_tabs = panel(
        "S3_container", GLOBAL + "/S3_container", "Add decorations",
        [("ItemsTab0", "Items", "ItemsPage0"), ("ItemsTab1", "Sprinkles", "ItemsPage1")], 2, 5, 200)
    global_container = obj("GlobalContainer", [rect((CANVAS_W, PANEL_H), (0.5, 0), (0.5, 0))],
                           [colors_panel, s1, s3], active=False)
    progress = obj("ProgressBar", [rect((900, 64), (0.5, 0), (0.5, 0))], [
        obj("Back", [stretch(), image("UI/bar", [0.9, 0.84, 0.94, 1], raycast=False)]),
        obj("Fill", [stretch(), image("UI/bar", MINT, raycast=False, imageType="Filled", fillAmount=0)]),
        obj("Hint", [rect((900, 80), (0.5, 1), (0.5, 0)), label("Knead the slime to mix it in!", 44)], [
            obj("Finger", [rect((128, 128), (0.5, 1), (0.5, 0)), image("Play/Finger", raycast=False),
                           {"type": "AlphaTween", "from": 1, "to": 0.35, "duration": 0.9, "style": 2}],
                position=(0, 10, 0)),
        ], position=(0, 90, 0), active=False),
    ], position=(0, 240, 0), active=False)
    play = text_button("BtnPlay", "Play!", (520, 170), (0, 220, 0), [send(GAME, "BtnPlay")], (0.5, 0), (0.5, 0),
                       MINT, 64, active=False)
    back = text_button("BtnBack", "Back", (220, 110), (40, -40, 0), [send(GAME, "StopMaking"),
                                                                     send(GAME, "ShowSelect_04")],
                       (0, 1), (0, 1), ACCENT, 40)
    title = obj("Title", [rect((700, 90), (0.5, 1), (0.5, 1)), label("Make a slime", 60)], position=(0, -180, 0))
    container = obj("MakerContainer", [stretch()], [title, global_container, progress, play, back], active=False)
    lists = {"texture_tabs": texture_tabs, "color_tabs": color_tabs, "item_tabs": item_tabs}
    return container, lists


# --- the collection ---------------------------------------------------------------------------

COLLECTION = "/Canvas/SelectContainer/Select_4"
CUPS = COLLECTION + "/Scroll/Content"


def collection_panel():
    cell_w, cell_h = 340, 360
    content = obj("Content", [rect((10, 10), (0.5, 1), (0.5, 1)),
                              {"type": "UiGrid", "arrangement": 0, "cellWidth": cell_w, "cellHeight": cell_h,
                               "maxPerLine": 3}], position=(-cell_w, -10, 0))
    scroll = obj("Scroll", [rect((1040, 1500), (0.5, 1), (0.5, 1)), image(None, [1, 1, 1, 0.01]),
                            {"type": "ScrollView", "vertical": True, "horizontal": False, "content": CUPS}],
                 [content], position=(0, -330, 0))
    scroll["components"][0]["size"] = [1040, 1330]  # room for the tab bar below
    title = obj("Title", [rect((800, 90), (0.5, 1), (0.5, 1)), label("My slimes", 64)], position=(0, -180, 0))
    return obj("Select_4", [stretch()], [title, scroll], active=False)


def cup_template(cat):
    col = cat["collection"]
    return obj("Cup", [
        rect((300, 300), (0.5, 1), (0.5, 1)), image(col["cup"]), button(send("", "LoadSlime")),
        {"type": "FadeGroup", "alpha": 1},
        {"type": "AlphaTween", "from": 1, "to": 0.3, "duration": 0.6, "playOnStart": False},
        {"type": "UserSlime", "spriteUI": "Slime", "gradientSpriteUI": "Gradient",
         "itemsUI": ["Items/Item0", "Items/Item1", "Items/Item2"], "btnSell": "SellButton", "tweenSell": "Cup"},
    ], [
        obj("Slime", [rect((196, 196)), image(None, raycast=False)]),
        obj("Gradient", [rect((196, 196)), image(None, raycast=False)], active=False),
        obj("Items", [stretch()], [
            obj("Item0", [rect((64, 64)), image(None, raycast=False)], position=(-42, -28, 0)),
            obj("Item1", [rect((56, 56)), image(None, raycast=False)], position=(40, -40, 0)),
            obj("Item2", [rect((60, 60)), image(None, raycast=False)], position=(6, 40, 0)),
        ]),
        obj("Front", [stretch(), image(col["cupFront"], raycast=False)]),
        obj("SellButton", [rect((96, 96), (1, 1), (1, 1)), image(col["sellButton"]), button()],
            position=(-6, -6, 0)),
    ])


def new_slime_template(cat):
    col = cat["collection"]
    return obj("NewSlime", [
        rect((300, 300), (0.5, 1), (0.5, 1)), image(col["newSlime"]), button(send("", "OnClick")),
        {"type": "BtnMakeNewSlime", "timeCheck": 1, "parentSprite": "NewSlime"},
    ], [obj("Caption", [rect((280, 60), (0.5, 0), (0.5, 1)), label("New slime", 36)], position=(0, -4, 0))])


def sell_window(cat):
    return obj("SellWindow", [stretch()], [
        obj("Dim", [stretch(), image(None, [0.12, 0.05, 0.18, 0.55])]),
        obj("Panel", [rect((820, 620)), image("UI/panel", WHITE, sliced=24)], [
            obj("Title", [rect((760, 90), (0.5, 1), (0.5, 1)), label("Sell this slime?", 56)], position=(0, -50, 0)),
            obj("Coin", [rect((110, 110)), image(cat["coin"], raycast=False)], position=(-90, 40, 0)),
            obj("SellCost", [rect((240, 110)), label("100", 72, INK, "MiddleLeft")], position=(80, 40, 0)),
            text_button("BtnYes", "Sell", (320, 130), (-180, 60, 0), [send(GAME, "BtnSell_Yes")], (0.5, 0), (0.5, 0),
                        ACCENT, 48),
            text_button("BtnNo", "Keep", (320, 130), (180, 60, 0), [send(GAME, "BtnSell_No")], (0.5, 0), (0.5, 0),
                        MINT, 48),
        ]),
    ], active=False)


# --- the scene --------------------------------------------------------------------------------

HOME = "/Canvas/SelectContainer/BtnHome"


def home_button():
    """Back to the menu scene: a paced scene change (every second one shows a full-screen advert)."""
    b = text_button("BtnHome", "Menu", (220, 110), (40, -40, 0), [send(HOME, "OnClick")], (0, 1), (0, 1))
    b["components"].append({"type": "LoadLevelOnClick", "levelName": "MainMenuScene"})
    return b


def canvas(cat):
    maker, lists = maker_container(cat)
    man = C.manifest()
    drawing = C.load("Drawing/Catalogue.json")
    select = obj("SelectContainer", [stretch()], [
        obj("SelectBackGround", [stretch(), image(None, BACKGROUND)]),
        C.ready_slimes_panel(man),
        collection_panel(),
        C.drawing_choice(man),
        maker,
        C.mode_bar(man),
        home_button(),
    ])
    game = obj("GameContainer", [stretch()], [
        C.picture_view(),
        text_button("BtnBack", "Back", (220, 110), (40, -40, 0), [send(GAME, "ShowSelect_04")], (0, 1), (0, 1)),
        C.draw_button(man),
        C.drawing_tools(man, drawing),
    ], active=False)
    coins = obj("CoinCounter", [rect((330, 110), (1, 1), (1, 1)), image("UI/button", [1, 1, 1, 0.9], sliced=30,
                                                                        raycast=False)], [
        obj("Icon", [rect((90, 90), (0, 0.5), (0, 0.5)), image(cat["coin"], raycast=False)], position=(14, 0, 0)),
        obj("Value", [rect((210, 100), (0, 0.5), (0, 0.5)), label("0", 56, INK, "MiddleLeft")], position=(112, 0, 0)),
    ], position=(-30, -40, 0), active=False)
    toasts = obj("Toasts", [rect((960, 110), (0.5, 0), (0.5, 0)),
                            {"type": "ToastMaker", "toastTemplate": "/Canvas/Templates/ToastTemplate",
                             "toastContainer": "/Canvas/Toasts"}], position=(0, 470, 0))
    templates = obj("Templates", [stretch()], [
        # The background fades with the text: both run over the toast's fade time.
        obj("ToastTemplate", [stretch(), {"type": "Toast", "fadeTime": 2.5}], [
            obj("Back", [stretch(), image("UI/button", [0.32, 0.17, 0.45, 0.88], sliced=30, raycast=False),
                         {"type": "AlphaTween", "from": 0.88, "to": 0, "duration": 2.5}]),
            obj("Text", [stretch(), label("", 46, WHITE)]),
        ], active=False),
    ])
    root = obj("Canvas", [{"type": "UiCanvas", "referenceResolution": [CANVAS_W, CANVAS_H], "expand": True}],
               [select, game, coins, toasts, sell_window(cat), templates])
    return root, lists


def controllers(cat, lists):
    t = cat["textures"]
    plain = [c["rgba"] for c in cat["colors"]]
    grads = cat["gradients"]
    grad_folder = grads[0]["sprite"].rsplit("/", 1)[0] + "/" if grads else ""
    # Item pictures by sprite index: 0..99 the item's number, 110..119 the mini items.
    names2d = [""] * 120
    for s in cat["items"]["sprites"]:
        names2d[s["number"]] = s["sprite"]
    for s in cat["items"]["miniItems"]:
        names2d[100 - s["number"]] = s["sprite"]
    palette = [c["rgba"] for c in cat["items"]["randomColors"]]
    return obj("Game", [
        {"type": "SlimeGame", "activeGameItem": "/Slime", "currentSlimeSound": "Sounds/squelchWet",
         "basicFOV": 60, "mode4FOV": 78, "baseTimeSpawnCoin": 5, "timeRandomCoin": 2, "timeDestroyCoin": 5,
         "X2_Spawn_Coin_time": 120},
        {"type": "SlimeSelect", "selectContainer": "/Canvas/SelectContainer", "gameContainer": "/Canvas/GameContainer",
         "select_4": COLLECTION, "selectContainer_3": "/Canvas/SelectContainer/SelectContainer_3",
         "meshCenter": "/Slime/MeshCenter", "selectBackGround": "/Canvas/SelectContainer/SelectBackGround",
         "makerContainer": MAKER,
         "offObjectsInMaker": ["/Canvas/SelectContainer/SelectBackGround", C.BAR, HOME],
         "resourcePath_mode_4_Materials": t["materialsFolder"], "materialsNames_WhiteMode4": t["names"],
         "resourcePath_mode_4_Sprites": t["previewsFolder"], "spritesNames_WhiteMode4": t["names"],
         **C.slime_select_fields(C.manifest())},
        {"type": "SlimeMaker", "progressBar": MAKER + "/ProgressBar", "progressBarUI": MAKER + "/ProgressBar/Fill",
         "speedProgressFill_Base": 0.05, "speedProgressFill_Touch": 0.15,
         "globalContainer": GLOBAL, "S1_container": GLOBAL + "/S1_container", "tabs_textures": lists["texture_tabs"],
         "finger": MAKER + "/ProgressBar/Hint", "startSpringForce": 50, "tabs_colors": lists["color_tabs"],
         "S2_colors": plain, "resourceSpritesPath_S2_gradients": grad_folder,
         "S2_gradientsNames": [g["sprite"].rsplit("/", 1)[1] for g in grads],
         "S3_container": GLOBAL + "/S3_container", "tabs_items": lists["item_tabs"], "btnPlay": MAKER + "/BtnPlay",
         "countSpawnItems2d": 24, "toastMaker": "/Canvas/Toasts",
         "userSlimeTemplate": PREFABS + "Cup", "newSlimeTemplate": PREFABS + "NewSlime",
         "userSlimesParent": CUPS, "sellWindow": "/Canvas/SellWindow",
         "sellCostLabelUI": "/Canvas/SellWindow/Panel/SellCost", "maxUserSlimes": 12, "sellSound": "Sounds/sell"},
        {"type": "ChildObjectsController", "itemTemplate": "/WorldTemplates/ItemTemplate",
         "parent2dItems": "/Slime/Items", "resourceSpritesPath_sprites2d": cat["items"]["folder"],
         "spritesNames2d": names2d, "coinTemplate": "/WorldTemplates/CoinTemplate", "coinsParent": "/Slime/Coins",
         "coinSound": "/Game/CoinSound", "randomColors": palette},
        {"type": "RewardedVideoController", "currencyLabel": "/Canvas/CoinCounter/Value", "currencyUpdateSpeed": 60},
        {"type": "SoundPlayer"},
        C.helper(),
    ], [obj("CoinSound", [{"type": "AudioSource", "clip": "Sounds/coin", "volume": 0.8}])])


def world_templates(cat):
    return obj("WorldTemplates", [], [
        # Items lie flat on the slime and turn to a random angle once; 1 drawn unit is 0.064
        # mesh units, so an item (7 units) is about an eighth of the slime's width across.
        obj("ItemTemplate", [{"type": "SpriteRenderer"},
                             {"type": "ChildObject", "isNeedRotate": False, "isNeedStartRotateY": True}],
            scale=(0.064, 0.064, 0.064), active=False),
        obj("CoinTemplate", [{"type": "SpriteRenderer", "sprite": cat["coin"]},
                             {"type": "ChildObject", "customRotate": [0, 200, 0]}, {"type": "Coin"}],
            scale=(0.5, 0.5, 0.5), active=False),
    ], active=True)


def slime():
    # Items and coins share the cloth's local space, lifted a little toward the camera so
    # that they do not sink into an opaque slime's surface.
    return obj("Slime", [
        {"type": "SkinnedMeshRenderer", "material": "Materials/SlimeLab"},
        {"type": "Cloth"},
        {"type": "BoxCollider", "center": [0, 0, 1], "size": [6.8, 6.8, 1]},
        {"type": "MeshDeformer", "tr": "/Frame3D", "sqrMagn_FingerRadius": 0.64, "sqrMagn_stopFollowToFingerLength": 4},
        {"type": "Grid", "autoActivate": False},
    ], [obj("Items", position=(0, 0, -0.06)), obj("Coins", position=(0, 0, -0.1)), obj("MeshCenter")],
        rotation=(90, 0, 0))


def scene():
    cat = load_catalogue()
    root, lists = canvas(cat)
    objects = [
        # Looking down, a little toward the screen's bottom, so that the slime sits above the
        # maker's panels and the play screen keeps room below it.
        # The fit frames a slime in play below the top bar on any screen; the mode selection
        # turns it on for play and off for the maker and the drawing mode.
        obj("Main Camera", [{"type": "Camera", "fieldOfView": 60, "backgroundColor": [0.97, 0.94, 0.99, 1]},
                            {"type": "CameraFit", "enabled": False, "target": "/Slime",
                             "avoid": ["/Canvas/GameContainer/BtnBack", "/Canvas/CoinCounter"], "margin": 0.05}],
            position=(0, 12, -1.2), rotation=(90, 0, 0), tag="MainCamera"),
        # Light from the screen's top left, as in the sandbox, so a slime's wet highlight sits
        # up on its crown and its shadow falls below it; just as steep as straight from the
        # top, so a flat canvas is lit as brightly.
        obj("Light", [{"type": "Light", "intensity": 1.0}], position=(0, 10, -4), rotation=(60, 135, 0)),
        # The frame the fingers' pulls are taken in, tilted as the dome's crown is.
        obj("Frame3D", rotation=(70, 0, 0)),
        effect_sets(),
        slime(),
        obj("TouchInput", [{"type": "MeshDeformerInput", "maxTouches": 10, "forceOffset": 0.1}]),
        obj("SlimeSettings", [{"type": "SlimeSettings", "table": "Presets/SlimePresets", "isSceneMenu": False}]),
        world_templates(cat),
        controllers(cat, lists),
        *C.drawing_controller(C.manifest(), C.load("Drawing/Catalogue.json")),
        root,
    ]
    return {"objects": objects}


def write_json(path, data):
    with open(path, "w") as f:
        f.write(json.dumps(data, indent=1, ensure_ascii=False) + "\n")


def main():
    cat = load_catalogue()
    os.makedirs(PREFAB_DIR, exist_ok=True)
    write_json(os.path.join(PREFAB_DIR, "Cup.json"), cup_template(cat))
    write_json(os.path.join(PREFAB_DIR, "NewSlime.json"), new_slime_template(cat))
    C.write_prefabs(C.manifest())
    write_json(OUT, scene())
    build = os.path.join(ASSETS, "Scenes", "BuildSettings.json")
    with open(build) as f:
        settings = json.load(f)
    if "CreateGameScene" not in settings["scenes"]:
        settings["scenes"].append("CreateGameScene")
        with open(build, "w") as f:
            f.write(json.dumps(settings) + "\n")


if __name__ == "__main__":
    main()
