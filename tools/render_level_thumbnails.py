#!/usr/bin/env python3
"""Renders the level picker's pictures from the levels themselves.

For every level record in assets/DefaultLevelData/ the window build opens the level scene
with that level stored under "SlimeIndex", lets the sheet settle, presses one finger into
it and drags a little, and saves a screenshot; the middle of the sheet is cut out, scaled
down and written to assets/LevelThumbnails/N.png.

Needs a native build (the `gloop` binary) and a display of at least 720 x 1280 (a smaller
one shrinks the window); without a display the tool runs itself under Xvfb. The run is
scripted with a fixed frame time and seed, so the same build on the same machine draws the
same pictures.

Usage: python3 tools/render_level_thumbnails.py [build/app/gloop] [N ...]
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import texkit  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
ASSETS = os.path.join(ROOT, "assets")
OUT = os.path.join(ASSETS, "LevelThumbnails")
SIZE = 240   # shown on 300-unit buttons: a little soft, at two thirds of the bytes
CROP = 480   # screen pixels around the sheet's middle (the sheet spans about 650)
SCREEN = (720, 1280)
# Where the sheet's centre lands on a 720 x 1280 screen: the camera sits 0.9 units below
# it at 17 units with a 60 degree field of view, 65.2 pixels per unit.
CENTRE = (360, 640 - 0.9 * 65.2)


def script(n, shot):
    return {"steps": [
        {"store": {"SlimeIndex": n}},
        {"frames": 40},
        {"drag": {"id": 0, "from": [0.42, 0.58], "to": [0.56, 0.52], "frames": 16, "release": False}},
        {"frames": 2},
        {"screenshot": shot},
    ]}


def downsample(w, ch, data, x0, y0, crop, size):
    """Box filter of the crop square (top-left x0, y0) down to size x size RGB."""
    k = crop // size
    out = bytearray(size * size * 3)
    for y in range(size):
        for x in range(size):
            acc = [0, 0, 0]
            for dy in range(k):
                row = (y0 + y * k + dy) * w
                for dx in range(k):
                    i = (row + x0 + x * k + dx) * ch
                    acc[0] += data[i]
                    acc[1] += data[i + 1]
                    acc[2] += data[i + 2]
            o = (y * size + x) * 3
            n = k * k
            out[o:o + 3] = bytes((a + n // 2) // n for a in acc)
    return out


def render(binary, n, work):
    shot = os.path.join(work, f"shot{n}.png")
    script_file = os.path.join(work, f"level{n}.json")
    with open(script_file, "w") as f:
        json.dump(script(n, shot), f)
    store = os.path.join(work, f"store{n}.json")
    env = dict(os.environ, ALSOFT_DRIVERS="null", ALSOFT_LOGLEVEL="0")
    subprocess.run([binary, "--scene", "DefaultSlimeScene", "--script", script_file, "--store", store,
                    "--screen", f"{SCREEN[0]}x{SCREEN[1]}", "--assets", ASSETS],
                   check=True, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    w, h, ch, data = texkit.read_png(shot)
    if (w, h) != SCREEN:
        raise SystemExit(f"level {n}: the screenshot is {w}x{h}, not {SCREEN[0]}x{SCREEN[1]}")
    x0, y0 = int(CENTRE[0] - CROP / 2), int(CENTRE[1] - CROP / 2)
    pixels = downsample(w, ch, data, x0, y0, CROP, SIZE)
    texkit.write_png(os.path.join(OUT, f"{n}.png"), SIZE, SIZE, pixels, 3)


def main():
    args = sys.argv[1:]
    if not os.environ.get("DISPLAY") and shutil.which("xvfb-run"):
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", f"-screen 0 {SCREEN[0]}x{SCREEN[1]}x24", sys.executable,
                               os.path.abspath(__file__)] + args)
    binary = os.path.join(ROOT, "build", "app", "gloop")
    if args and not args[0].isdigit():
        binary = args.pop(0)
    levels = sorted(int(f[:-5]) for f in os.listdir(os.path.join(ASSETS, "DefaultLevelData")) if f.endswith(".json"))
    if args:
        levels = [int(a) for a in args]
    os.makedirs(OUT, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        for n in levels:
            render(binary, n, work)
            print(f"level {n}: {OUT}/{n}.png")


if __name__ == "__main__":
    main()
