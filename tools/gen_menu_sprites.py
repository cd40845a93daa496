#!/usr/bin/env python3
"""Writes the menu's icons under assets/UI/Menu/: settings gear, back arrow, backup (arrow
into a tray), restore (arrow out of a tray), the collection (a jar), drawing (a brush) and
levels (three stacked blobs). White shapes with a soft shade, tinted by the widgets, drawn
with the shop icons' shape kit.

Deterministic: running it again gives the same bytes. Usage: tools/gen_menu_sprites.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_shop_sprites as kit  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "UI", "Menu")


def gear():
    teeth = []
    for k in range(8):
        a = k * math.pi / 4
        c, s = math.cos(a), math.sin(a)
        # A tooth: a short thick segment pointing out of the wheel.
        teeth.append(kit.segment(0.5 + 0.3 * c, 0.5 + 0.3 * s, 0.5 + 0.41 * c, 0.5 + 0.41 * s, 0.13))
    wheel = kit.circle(0.5, 0.5, 0.32)
    hole = kit.circle(0.5, 0.5, 0.12)
    return kit.render(kit.minus(kit.union(wheel, *teeth), hole), kit.ring(0.5, 0.5, 0.32, 0.25))


def back():
    shaft = kit.segment(0.3, 0.5, 0.8, 0.5, 0.11)
    head = kit.union(kit.segment(0.22, 0.5, 0.46, 0.26, 0.11), kit.segment(0.22, 0.5, 0.46, 0.74, 0.11))
    return kit.render(kit.union(shaft, head))


def tray():
    return kit.union(kit.segment(0.16, 0.62, 0.16, 0.84, 0.09), kit.segment(0.16, 0.84, 0.84, 0.84, 0.09),
                     kit.segment(0.84, 0.84, 0.84, 0.62, 0.09))


def backup():
    arrow = kit.union(kit.segment(0.5, 0.12, 0.5, 0.62, 0.1), kit.segment(0.5, 0.66, 0.3, 0.46, 0.1),
                      kit.segment(0.5, 0.66, 0.7, 0.46, 0.1))
    return kit.render(kit.union(arrow, tray()))


def restore():
    arrow = kit.union(kit.segment(0.5, 0.7, 0.5, 0.2, 0.1), kit.segment(0.5, 0.16, 0.3, 0.36, 0.1),
                      kit.segment(0.5, 0.16, 0.7, 0.36, 0.1))
    return kit.render(kit.union(arrow, tray()))


def jar():
    lid = kit.rounded_rect(0.3, 0.12, 0.7, 0.24, 0.04)
    body = kit.rounded_rect(0.2, 0.28, 0.8, 0.9, 0.14)
    # A blob of slime inside, in the darker band.
    blob = kit.union(kit.circle(0.5, 0.66, 0.18), kit.circle(0.38, 0.72, 0.12), kit.circle(0.63, 0.73, 0.11))
    shine = kit.segment(0.3, 0.4, 0.3, 0.52, 0.05)
    return kit.render(kit.minus(kit.union(lid, body), shine), blob)


def brush():
    handle = kit.segment(0.78, 0.16, 0.46, 0.52, 0.11)
    ferrule = kit.segment(0.47, 0.51, 0.39, 0.6, 0.17)
    tip = kit.polygon([(0.34, 0.55), (0.45, 0.66), (0.3, 0.84), (0.12, 0.9), (0.2, 0.7)])
    return kit.render(kit.union(handle, ferrule, tip), ferrule)


def levels():
    def blob(cy, w):
        return kit.union(kit.rounded_rect(0.5 - w, cy - 0.09, 0.5 + w, cy + 0.09, 0.09))
    stack = kit.union(blob(0.78, 0.36), blob(0.55, 0.29), blob(0.32, 0.22), kit.circle(0.5, 0.16, 0.08))
    bands = kit.union(kit.segment(0.2, 0.665, 0.8, 0.665, 0.03), kit.segment(0.26, 0.435, 0.74, 0.435, 0.03))
    return kit.render(stack, bands)


def close():
    return kit.render(kit.union(kit.segment(0.24, 0.24, 0.76, 0.76, 0.12), kit.segment(0.24, 0.76, 0.76, 0.24, 0.12)))


def main():
    os.makedirs(OUT, exist_ok=True)
    icons = {"settings": gear, "back": back, "backup": backup, "restore": restore, "collection": jar,
             "draw": brush, "levels": levels, "close": close}
    for name, make in icons.items():
        kit.write_png(os.path.join(OUT, name + ".png"), kit.SIZE, kit.SIZE, make())
        print("wrote", os.path.join("assets", "UI", "Menu", name + ".png"))


if __name__ == "__main__":
    main()
