#!/usr/bin/env python3
"""Pictures of the play scene's own controls under assets/Play/: the maker's "no items"
choice and the kneading hint's finger.

Deterministic (same bytes on every run). Usage: python3 tools/gen_play_ui.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pictlib as P  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "Play")


def no_items(n=128):
    """An empty dish with a soft slash: "nothing on my slime"."""
    c = P.Canvas(n, n)
    cx = cy = n / 2
    dish = P.sd_circle(cx, cy, n * 0.40)
    rim = P.hexc("#c9b3e6")
    c.paint(dish, P.puffy(dish, P.hexc("#f7f0ff"), bevel=9.0, glint=0.5))
    ring = P.sd_offset(lambda x, y: abs(P.sd_circle(cx, cy, n * 0.40)(x, y)), 2.5)
    c.paint(ring, rim)
    slash = P.sd_segment(cx - n * 0.24, cy + n * 0.24, cx + n * 0.24, cy - n * 0.24, n * 0.045)
    c.paint(slash, P.puffy(slash, P.hexc("#ff7fa8"), bevel=4.0, glint=0.6))
    return c


def finger(n=128):
    """A rounded fingertip pressing into two soft ripples: "knead here"."""
    c = P.Canvas(n, n)
    cx = n * 0.5
    for k, (a, b) in enumerate(((n * 0.40, n * 0.12), (n * 0.28, n * 0.08))):
        ring = P.sd_offset(lambda x, y, a=a, b=b: abs(P.sd_ellipse(cx, n * 0.84, a, b)(x, y)), 2.2)
        c.paint(ring, P.hexc("#b48be0"), alpha=0.55 + 0.3 * k)
    tip = P.sd_box(cx, n * 0.46, n * 0.15, n * 0.36, r=n * 0.15)
    c.paint(tip, P.puffy(tip, P.hexc("#ffd9c4"), bevel=10.0, glint=0.45))
    nail = P.sd_box(cx, n * 0.70, n * 0.09, n * 0.08, r=n * 0.08)
    c.paint(nail, P.puffy(nail, P.hexc("#fff2ee"), bevel=4.0, glint=0.7))
    return c


def main():
    os.makedirs(OUT, exist_ok=True)
    no_items().save(os.path.join(OUT, "NoItems.png"))
    finger().save(os.path.join(OUT, "Finger.png"))


if __name__ == "__main__":
    main()
