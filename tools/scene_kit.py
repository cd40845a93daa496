"""The building blocks the scene generators share: objects and the widget components, written
in the scene format's field order."""

INK = [0.32, 0.17, 0.45, 1]
WHITE = [1, 1, 1, 1]


def obj(name, components=(), children=(), position=(0, 0, 0), active=True, rotation=None, scale=None, tag=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    o["active"] = active
    o["position"] = list(position)
    if rotation is not None:
        o["rotation"] = list(rotation)
    if scale is not None:
        o["scale"] = list(scale)
    o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def rect(size, anchor=(0.5, 0.5), pivot=(0.5, 0.5)):
    return {"type": "UiRect", "size": list(size), "anchor": list(anchor), "pivot": list(pivot)}


def stretch():
    return {"type": "UiRect", "size": [0, 0], "anchorMin": [0, 0], "anchorMax": [1, 1]}


def image(sprite=None, color=WHITE, raycast=True, sliced=0, **extra):
    """An image takes touches unless raycast is False (the engine's default is True)."""
    c = {"type": "Image", "color": list(color)}
    if sprite:
        c["sprite"] = sprite
    if sliced:
        c["imageType"] = "Sliced"
        c["sliceBorder"] = sliced
    if not raycast:
        c["raycastTarget"] = False
    c.update(extra)
    return c


def label(text, size, color=INK, align="MiddleCenter"):
    return {"type": "Label", "text": text, "fontSize": size, "color": list(color), "alignment": align}


def send(path, message, arg=None):
    """One entry of a button's onClick: a name-based message to the object at path."""
    m = {"object": path, "message": message}
    if arg is not None:
        m["arg"] = arg
    return m
