"""The play scene's catalogue and drawing parts, for tools/gen_play_scene.py: the ready-made
slimes' screen, the selection screen's tab bar, the drawing mode's choice screen, tools and
controllers, the catalogue cell prefabs, and the maker pages' loaders.

Everything is built from assets/Catalogues/Catalogue.json (tools/gen_catalogues.py) and
assets/Drawing/Catalogue.json, so the scene only names records and pictures that exist.
"""
import json
import os

import gen_play_scene as G

ASSETS = G.ASSETS
PREFAB_DIR = os.path.join(ASSETS, "Prefabs", "Catalogue")
PREFABS = "Prefabs/Catalogue/"

SELECT = "/Canvas/SelectContainer"
SELECT_1 = SELECT + "/Select_1"
CHOICE_3 = SELECT + "/SelectContainer_3"
BAR = SELECT + "/ModeBar"
GAME_UI = "/Canvas/GameContainer"
SELECT_3 = GAME_UI + "/Select_3"
TOOLS = SELECT_3 + "/Tools"
SIMPLE = TOOLS + "/SimpleColors"
MIXING = TOOLS + "/MixingGame"
THIRD = SELECT_3 + "/ThirdColorSelect"
PICTURES = SELECT_3 + "/PicturesPanel"
DRAWING = "/Drawing"

SHADE = [1, 1, 1, 0.92]

# Plain drawing's colour buttons: the mixing palette without the colours too light for the
# brush (it skips colours whose red, green and blue are all above one half).
PLAIN_COLOURS = ["Red", "Orange", "Yellow", "Lime", "Green", "Teal", "Sky", "Blue", "Violet", "Pink", "Magenta",
                 "Brown", "Black"]
BRUSH_SIZES = [("Size1", 2), ("Size2", 4), ("Size3", 8), ("Size4", 14)]


def load(rel):
    with open(os.path.join(ASSETS, rel)) as f:
        return json.load(f)


def manifest():
    return load("Catalogues/Catalogue.json")


# --- cells -------------------------------------------------------------------------------------

def lock(size, badge_w, font, icon):
    """A cell's lock: the veil with the lock (or video) icon and the price badge."""
    return G.obj("Lock", [G.stretch(), {
        "type": "CustomCurrencyLI", "typeLock": 1, "lockOnStart": True, "localLockUI": "Lock/Overlay",
        "priceLabel": "Lock/Overlay/Badge/Price", "iconTypeLock": "Lock/Overlay/Icon",
        "iconType_Simple": "UI/Shop/play", "iconType_Lock": "UI/Shop/lock", "currencyIcon": "Lock/Overlay/Badge/Coin"}], [
        G.obj("Overlay", [G.stretch(), G.image("Catalogues/UI/LockShade"), {"type": "Button"}], [
            G.obj("Icon", [G.rect((icon, icon)), G.image("UI/Shop/lock", G.WHITE, raycast=False)],
                  position=(0, size * 0.1, 0)),
            G.obj("Badge", [G.rect((badge_w, font * 1.5), (0.5, 0), (0.5, 0)),
                            G.image("UI/button", G.WHITE, raycast=False, sliced=30)], [
                G.obj("Coin", [G.rect((font * 1.1, font * 1.1), (0, 0.5), (0, 0.5)),
                               G.image("UI/Shop/coin", [1, 0.8, 0.25, 1], raycast=False)], position=(8, 0, 0)),
                G.obj("Price", [G.rect((badge_w - font * 1.4, font * 1.3), (1, 0.5), (1, 0.5)),
                                G.label("100", font, G.INK, "MiddleCenter")], position=(-6, 0, 0)),
            ], position=(0, 10, 0)),
        ]),
    ])


def slime_cell():
    return G.obj("SlimeCell", [
        G.rect((310, 310), (0.5, 1), (0.5, 1)), G.image("UI/cell", G.WHITE), G.button(G.send("", "OnClick")),
        {"type": "SelectLizun"}, {"type": "OptimPref_Select", "picture": "Picture", "lockItem": "Lock"},
    ], [G.obj("Picture", [G.rect((270, 270)), G.image(None, raycast=False)]), lock(310, 190, 40, 110)])


def maker_cell():
    return G.obj("MakerCell", [
        G.rect((164, 164), (0.5, 1), (0.5, 1)), G.image("UI/cell", G.WHITE), G.button(G.send("", "OnClick")),
        {"type": "Mode4_Button"}, {"type": "OptimPref_Make", "picture": "Picture", "lockItem": "Lock"},
    ], [G.obj("Picture", [G.rect((144, 144)), G.image(None, raycast=False)]), lock(164, 132, 28, 64)])


def maker_cluster_cell():
    # Children 1, 2 and 3 are the bits of a sprinkle; the cell's own picture is its
    # background, which the "none" choice replaces with its icon.
    # The bits take three colours of the spawner's palette, as the sprinkles will on a slime;
    # they stay hidden until the loader gives them a picture.
    def bit(name, size, pos, tint):
        return G.obj(name, [G.rect((size, size)), G.image(None, tint, raycast=False)], position=pos, active=False)
    return G.obj("MakerClusterCell", [
        G.rect((164, 164), (0.5, 1), (0.5, 1)), G.image("UI/cell", G.WHITE), G.button(G.send("", "OnClick")),
        {"type": "Mode4_Button"}, {"type": "OptimPref_Make", "lockItem": "Lock"},
    ], [G.obj("Plate", [G.rect((10, 10))]), bit("Bit1", 60, (-30, 22, 0), [1, 0.36, 0.54, 1]),
        bit("Bit2", 52, (32, 12, 0), [0.34, 0.71, 1, 1]), bit("Bit3", 56, (-2, -34, 0), [1, 0.84, 0.29, 1]),
        lock(164, 132, 28, 64)])


def mixing_cell(selected):
    return G.obj("MixingCell", [
        G.rect((112, 112)), G.image("Drawing/MixingColors/Swatch", G.WHITE), G.button(G.send("", "OnClick")),
        {"type": "Mode3_SelectColor", "activeColorSprite": "Selected"}, {"type": "OptimPref_Mode3"},
    ], [G.obj("Selected", [G.rect((124, 124)), G.image(selected, G.INK, raycast=False)], active=False)])


def write_prefabs(man):
    os.makedirs(PREFAB_DIR, exist_ok=True)
    for name, data in (("SlimeCell", slime_cell()), ("MakerCell", maker_cell()),
                       ("MakerClusterCell", maker_cluster_cell()), ("MixingCell", mixing_cell(man["mixingSelected"]))):
        G.write_json(os.path.join(PREFAB_DIR, name + ".json"), data)


def grid_settings(position, cell_w, cell_h, per_line, arrangement=0):
    return {"positionGrid": list(position), "arrangement": arrangement, "cellWidth": cell_w, "cellHeight": cell_h,
            "rowLimit": per_line}


# --- the maker's pages -------------------------------------------------------------------------

def maker_page_records(page_name):
    """The record list of one maker page, by the page names of gen_play_scene."""
    return {"TexturesPage0": "MakerTextures0", "TexturesPage1": "MakerTextures1", "ColorsPage0": "MakerColors",
            "ColorsPage1": "MakerGradients", "ItemsPage0": "MakerItems", "ItemsPage1": "MakerSprinkles"}[page_name]


def maker_loader(man, page_name, grid_path, grid_position, per_line, cell):
    records = maker_page_records(page_name)
    cluster = records == "MakerSprinkles"
    return {"type": "OptimizationMake", "resourceSpritesPath": "Maker/Items/" if cluster else "",
            "cellTemplate": PREFABS + ("MakerClusterCell" if cluster else "MakerCell"), "gridItems": grid_path,
            "gridItemsSettings": grid_settings(grid_position, cell, cell, per_line),
            "isChildObjects": cluster, "isNotTextures": records not in ("MakerTextures0", "MakerTextures1"),
            "info": man["maker"][records]}


# --- the selection screen ----------------------------------------------------------------------

def ready_slimes_panel(man):
    cell, per_line = 340, 3
    grid_path = SELECT_1 + "/Scroll/Grid"
    grid = G.obj("Grid", [G.rect((10, 10), (0.5, 1), (0.5, 1)),
                          {"type": "UiGrid", "arrangement": 0, "cellWidth": cell, "cellHeight": cell,
                           "maxPerLine": per_line}], position=(-cell, -10, 0))
    scroll = G.obj("Scroll", [G.rect((1040, 1330), (0.5, 1), (0.5, 1)), G.image(None, [1, 1, 1, 0.01]),
                              {"type": "ScrollView", "vertical": True, "horizontal": False, "content": grid_path}],
                   [grid], position=(0, -300, 0))
    ready = man["readySlimes"]
    loader = {"type": "Optim_Select", "resourceSpritesPath": ready["previewsFolder"],
              "cellTemplate": PREFABS + "SlimeCell", "gridItems": grid_path,
              "gridItemsSettings": grid_settings((-cell, -10, 0), cell, cell, per_line), "info": ready["records"]}
    title = G.obj("Title", [G.rect((900, 90), (0.5, 1), (0.5, 1)), G.label("Ready slimes", 64)], position=(0, -180, 0))
    return G.obj("Select_1", [G.stretch(), loader], [title, scroll], active=False)


def mode_bar(man):
    ui = man["ui"]

    def tab(name, text, message, x, fresh):
        on, off = (ui["TabNewOn"], ui["TabNewOff"]) if fresh else (ui["TabOn"], ui["TabOff"])
        comp = {"type": "TabMode", "useNewSprite": fresh, "spriteOn": on, "spriteOff": off,
                "newSpriteOn": ui["TabOn"], "newSpriteOff": ui["TabOff"]}
        return G.obj(name, [G.rect((320, 132)), G.image(off), G.button(G.send(G.GAME, message)), comp],
                     [G.obj("Caption", [G.rect((280, 100)), G.label(text, 44, G.INK)])], position=(x, 0, 0))
    return G.obj("ModeBar", [G.rect((1080, 190), (0.5, 0), (0.5, 0)), G.image(None, [1, 1, 1, 0.75], raycast=True)], [
        tab("SlimesTab", "Slimes", "ShowSelect_01", -345, True),
        tab("MySlimesTab", "My slimes", "ShowSelect_04", 0, False),
        tab("DrawTab", "Draw", "OpenSelectContainer_Mode3", 345, True),
    ])


def drawing_choice(man):
    ui = man["ui"]

    def card(name, picture, text, message, x):
        return G.obj(name, [G.rect((440, 520)), G.image(None, [1, 1, 1, 0.01]), G.button(G.send(G.GAME, message))], [
            G.obj("Picture", [G.rect((440, 440), (0.5, 1), (0.5, 1)), G.image(picture, raycast=False)]),
            G.obj("Caption", [G.rect((440, 80), (0.5, 0), (0.5, 0)), G.label(text, 52)]),
        ], position=(x, 60, 0))
    return G.obj("SelectContainer_3", [G.stretch()], [
        G.obj("Title", [G.rect((800, 90), (0.5, 1), (0.5, 1)), G.label("Drawing", 64)], position=(0, -180, 0)),
        card("BtnJustDraw", ui["JustDraw"], "Just draw", "ShowSelect_03_JustDraw", -245),
        card("BtnMixColors", ui["MixColors"], "Mix colours", "ShowSelect_03_MixingColors", 245),
    ], active=False)


# --- the drawing mode's screen -----------------------------------------------------------------

def icon_button(name, picture, size, position, messages, anchor=(0.5, 0.5), active=True, extra=()):
    return G.obj(name, [G.rect((size, size), anchor, anchor), G.image(picture), G.button(*messages)] + list(extra),
                 position=position, active=active)


def simple_colours(man, drawing):
    ui = man["ui"]
    by_name = {c["name"]: c for c in drawing["mixingColors"]}
    step = 80
    swatches = []
    for k, name in enumerate(PLAIN_COLOURS):
        c = by_name[name]
        x = (k - (len(PLAIN_COLOURS) - 1) / 2) * step
        swatches.append(G.obj("Color" + name, [
            G.rect((76, 76)), G.image("Drawing/MixingColors/Swatch", c["rgba"]),
            G.button(G.send("", "OnClick")), {"type": "ColorValue", "color": c["rgba"]}], position=(x, 0, 0)))
    sizes = [icon_button(n, ui[n], 112, (-420 + 130 * k, 0, 0), [G.send(DRAWING, "SetBrushSize", v)])
             for k, (n, v) in enumerate(BRUSH_SIZES)]
    tools = [
        icon_button("BtnPictures", ui["Pictures"], 112, (280, 0, 0), [G.send("", "OnClick")],
                    extra=[{"type": "OpenPopup", "popup": PICTURES}]),
        icon_button("BtnClear", ui["Clear"], 112, (420, 0, 0), [G.send(DRAWING, "ClearMainTexture")]),
    ]
    slides = [
        icon_button("PrevSlide", ui["ArrowLeft"], 120, (70, 0, 0), [G.send(DRAWING, "PrevSlide")], (0, 0.5), False),
        icon_button("NextSlide", ui["ArrowRight"], 120, (-70, 0, 0), [G.send(DRAWING, "NextSlide")], (1, 0.5), False),
    ]
    panel = G.obj("Panel", [G.rect((1080, 300), (0.5, 0), (0.5, 0)), G.image("UI/panel", SHADE, sliced=24)], [
        G.obj("Colours", [G.rect((1060, 90), (0.5, 1), (0.5, 1))], swatches, position=(0, -30, 0)),
        G.obj("Tools", [G.rect((1060, 120), (0.5, 0), (0.5, 0))], sizes + tools, position=(0, 40, 0)),
    ])
    return G.obj("SimpleColors", [G.stretch()], [panel] + slides)


def mixing_row(man, name, records, y):
    cell = 124
    grid_path = MIXING + "/Panel/" + name + "/Grid"
    grid = G.obj("Grid", [G.rect((10, 10), (0, 0.5), (0, 0.5)),
                          {"type": "UiGrid", "arrangement": 0, "cellWidth": cell, "cellHeight": cell, "maxPerLine": 0}],
                 position=(cell / 2 + 8, 0, 0))
    loader = {"type": "OptimizationMixingColors", "resourceSpritesPath": "", "cellTemplate": PREFABS + "MixingCell",
              "gridItems": grid_path, "gridItemsSettings": grid_settings((cell / 2 + 8, 0, 0), cell, cell, 0),
              "info": man["mixing"][records]}
    return G.obj(name, [G.rect((1040, 136), (0.5, 0), (0.5, 0)), G.image(None, [1, 1, 1, 0.01]),
                        {"type": "ScrollView", "vertical": False, "horizontal": True, "content": grid_path}, loader],
                 [grid], position=(0, y, 0))


def mixing_game(man):
    panel = G.obj("Panel", [G.rect((1080, 520), (0.5, 0), (0.5, 0)), G.image("UI/panel", SHADE, sliced=24)], [
        G.obj("Title", [G.rect((900, 70), (0.5, 1), (0.5, 1)), G.label("Pick two colours", 46)], position=(0, -14, 0)),
        mixing_row(man, "RowUp", "MixingColorsUp", 290),
        mixing_row(man, "RowDown", "MixingColorsDown", 150),
        G.text_button("BtnStart", "Start mixing!", (520, 120), (0, 20, 0), [G.send(DRAWING, "BtnStart")], (0.5, 0),
                      (0.5, 0), G.MINT, 50),
    ])
    return G.obj("MixingGame", [G.stretch()], [panel], active=False)


def third_colour_panel(man):
    cell, per_line = 170, 4
    grid_path = THIRD + "/Panel/Scroll/Grid"
    grid = G.obj("Grid", [G.rect((10, 10), (0.5, 1), (0.5, 1)),
                          {"type": "UiGrid", "arrangement": 0, "cellWidth": cell, "cellHeight": cell,
                           "maxPerLine": per_line}], position=(-cell * 1.5, -70, 0))
    scroll = G.obj("Scroll", [G.rect((720, 700), (0.5, 1), (0.5, 1)), G.image(None, [1, 1, 1, 0.01]),
                              {"type": "ScrollView", "vertical": True, "horizontal": False, "content": grid_path}],
                   [grid], position=(0, -110, 0))
    loader = {"type": "OptimizationMixingColors", "resourceSpritesPath": "", "cellTemplate": PREFABS + "MixingCell",
              "gridItems": grid_path, "gridItemsSettings": grid_settings((-cell * 1.5, -70, 0), cell, cell, per_line),
              "info": man["mixing"]["MixingColorsThird"]}
    panel = G.obj("Panel", [G.rect((800, 960)), G.image("UI/panel", G.WHITE, sliced=24), loader], [
        G.obj("Title", [G.rect((760, 80), (0.5, 1), (0.5, 1)), G.label("Add a third colour", 48)], position=(0, -24, 0)),
        scroll,
        G.text_button("BtnClose", "Close", (300, 110), (0, 30, 0), [G.send(DRAWING, "CloseThirdColorSelect")], (0.5, 0),
                      (0.5, 0), G.ACCENT, 44),
    ])
    return G.obj("ThirdColorSelect", [G.stretch()], [G.obj("Dim", [G.stretch(), G.image(None, [0.12, 0.05, 0.18, 0.4])]),
                                                      panel], active=False)


def pictures_panel(man):
    thumbs = []
    for k, ps in enumerate(man["pictureSets"]):
        col, row = k % 4, k // 4
        thumbs.append(G.obj("Set%d" % k, [G.rect((150, 190)), G.image(ps["thumb"]),
                                          G.button(G.send(DRAWING, "LoadLevel", k), G.send("", "OnClick")),
                                          {"type": "ClosePopup", "popup": PICTURES}],
                            position=(-255 + 170 * col, 110 - 220 * row, 0)))
    blank = G.obj("Blank", [G.rect((150, 190)), G.image("UI/cell", G.WHITE),
                            G.button(G.send(DRAWING, "ClearMainTexture_White"), G.send("", "OnClick")),
                            {"type": "ClosePopup", "popup": PICTURES}],
                  [G.obj("Caption", [G.rect((140, 120)), G.label("Blank page", 30)])], position=(255, -110, 0))
    panel = G.obj("Panel", [G.rect((800, 720)), G.image("UI/panel", G.WHITE, sliced=24)], [
        G.obj("Title", [G.rect((760, 80), (0.5, 1), (0.5, 1)), G.label("Colour in a picture", 46)],
              position=(0, -24, 0)),
        G.obj("Sets", [G.rect((760, 500))], thumbs + [blank], position=(0, -20, 0)),
    ])
    return G.obj("PicturesPanel", [G.stretch()], [
        G.obj("Dim", [G.stretch(), G.image(None, [0.12, 0.05, 0.18, 0.4]), G.button(G.send("", "OnClick")),
                      {"type": "ClosePopup", "popup": PICTURES}]),
        panel], active=False)


def drawing_tools(man, drawing):
    """The drawing mode's tool panel (select_3), shown on the play screen."""
    ui = man["ui"]
    tools = G.obj("Tools", [G.stretch()], [
        simple_colours(man, drawing),
        mixing_game(man),
        icon_button("BtnThirdColor", ui["Plus"], 130, (-40, -480, 0), [G.send(DRAWING, "OpenThirdColorSelect")],
                    (1, 1), False),
        icon_button("BtnCapture", ui["Camera"], 130, (-40, -630, 0), [G.send(DRAWING, "CapturePicture")], (1, 1)),
    ])
    hint = G.obj("SquishHint", [G.rect((900, 100), (0.5, 0), (0.5, 0)),
                                G.image("UI/button", [0.32, 0.17, 0.45, 0.8], sliced=30, raycast=False)],
                 [G.obj("Text", [G.stretch(), G.label("Squish time! Tap the hand to paint again.", 40, G.WHITE)])],
                 position=(0, 80, 0), active=False)
    return G.obj("Select_3", [G.stretch()], [
        tools,
        icon_button("BtnSquish", ui["Squish"], 130, (-40, -330, 0), [G.send(DRAWING, "ToggleWebcam")], (1, 1)),
        hint,
        G.text_button("BtnBack", "Back", (220, 110), (40, -40, 0), [G.send(G.GAME, "OpenSelectContainer_Mode3")],
                      (0, 1), (0, 1)),
        third_colour_panel(man),
        pictures_panel(man),
    ], active=False)


def picture_view():
    # The chosen outline over the canvas: the canvas spans the screen the way the painter
    # maps touches onto it, so the outline does too.
    return G.obj("PictureView", [G.stretch(), G.image(None, G.WHITE, raycast=False)], active=False)


def draw_button(man):
    ui = man["ui"]
    return G.obj("BtnDraw", [G.rect((130, 130), (1, 1), (1, 1)), G.image(ui["DrawOn"]), G.button(G.send(G.GAME, "BtnDrawing")),
                             {"type": "Tab", "spriteOn": ui["DrawOn"], "spriteOff": ui["DrawOff"]}],
                 position=(-40, -180, 0), active=False)


def drawing_controller(man, drawing):
    fields = {"type": "PictureManager", "prevButton": SIMPLE + "/PrevSlide", "nextButton": SIMPLE + "/NextSlide",
              "point1": [60, 180], "point2": [130, 80], "maxDistance": 40, "point3": [96, 128],
              "pictureView": GAME_UI + "/PictureView"}
    for ps in man["pictureSets"]:
        fields[ps["field"]] = ps["pictures"]
    painter = {"type": "Painter", "canvasWidth": 192, "canvasHeight": 256, "tool": "Brush", "AntiAlias": "Samples4",
               "canDraw": 1, "col": [1, 0, 0, 0.8], "col2": [1, 1, 1, 1], "brush": {"width": 4, "hardness": 10},
               "eraser": {"width": 8, "hardness": 1}, "lineTool": {"width": 2}, "zoom": 1,
               # a smear carries its colour for about forty canvas pixels, then lingers faintly
               "speedReduceHardness": 0.005}
    game = {"type": "PainterGame", "productName": "Gloop", "toastTemplate": "/Canvas/Templates/ToastTemplate",
            "toastContainer": "/Canvas/Toasts",
            "switchoffObjects": [SELECT_3, GAME_UI + "/BtnDraw", GAME_UI + "/BtnBack", "/Canvas/CoinCounter"],
            "webcamControls": [SELECT_3 + "/SquishHint"], "paintControls": [TOOLS],
            "selectColors": [MIXING + "/Panel/RowUp", MIXING + "/Panel/RowDown"],
            "thirdColorSelect": THIRD, "selectMode3": THIRD + "/Panel", "btnOpenThirdColorSelect": TOOLS + "/BtnThirdColor"}
    return [G.obj("Drawing", [painter, game, fields]),
            G.obj("Audio", [{"type": "AudioSource", "volume": 0.9},
                            {"type": "AudioPlayer", "oneShotSoundsSource": "/Audio"}])]


def slime_select_fields(man):
    ready = man["readySlimes"]
    return {"select_3": SELECT_3, "select_1": SELECT_1, "optim_Select": SELECT_1,
            "material_Lizun_mode_3": man["drawingMaterial"], "btnDrawUI": GAME_UI + "/BtnDraw",
            "mode3_simpleColors": SIMPLE, "mode3_mixingGame": MIXING,
            "resourcePath_catalogue_Materials": ready["materialsFolder"], "materialsNames_Catalogue": ready["names"],
            "screenTabs": [BAR + "/SlimesTab", BAR + "/MySlimesTab", BAR + "/DrawTab"]}


def helper():
    return {"type": "OptimHelper", "forRVC_1": [SELECT_1]}
