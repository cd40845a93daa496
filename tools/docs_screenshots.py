#!/usr/bin/env python3
"""Takes the README's screenshots of the real game: plays the scripted run of the whole game
(tests/core/game_script.json) in the window build under Xvfb, with a screenshot step at the
menu, the maker, the collection, a slime in play, the drawing, the level picker and a level,
into docs/screenshots/.

Usage: python3 tools/docs_screenshots.py [path/to/gloop]   (default build/app/gloop)
Needs xvfb-run (tools/install_deps.sh window). Deterministic input; the pictures depend on the
machine's GL driver only.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = os.path.join(ROOT, "docs", "screenshots")
SCRIPT = os.path.join(ROOT, "tests", "core", "game_script.json")
SIZE = (540, 1170)  # a phone's shape, 9 : 19.5

MAKER = "/Canvas/SelectContainer/MakerContainer/GlobalContainer"


def shot(name):
    return {"screenshot": os.path.join(OUT, name + ".png")}


def with_screenshots(steps):
    """The run's steps with the screenshots put where each screen shows."""
    out = []
    for i, step in enumerate(steps):
        if step.get("tap", "").endswith("/SellButton"):
            out.append(shot("collection"))  # the made slime in the collection, before its sale
        out.append(step)
        dump = step.get("dump", "")
        if dump == "game_menu.json":
            out.append(shot("menu"))
        elif dump == "game_catalogue_play.json":
            out.append(shot("play"))
        elif dump == "game_levels.json":
            out.append(shot("levels"))
        elif dump == "game_level.json":
            out.append(shot("level"))
        elif step.get("screenshot") == "game_drawing.png":
            out[-1] = shot("drawing")
        elif step.get("tap", "").startswith(MAKER + "/ColorPanel") and not any(
                s.get("screenshot", "").endswith("maker.png") for s in out):
            # The colour stage, half kneaded: the maker's panel and the slime taking its colour.
            out += steps[i + 1:i + 4]
            out.append(shot("maker"))
            del steps[i + 1:i + 4]
    return out


def main():
    gloop = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "app", "gloop"))
    if not shutil.which("xvfb-run"):
        raise SystemExit("docs_screenshots: xvfb-run is missing (tools/install_deps.sh window)")
    with open(SCRIPT) as f:
        steps = json.load(f)["steps"]
    os.makedirs(OUT, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        script = os.path.join(work, "script.json")
        with open(script, "w") as f:
            json.dump({"steps": with_screenshots(steps)}, f)
        # A fixed pictures folder, so the drawing's toast (which names it) reads the same every run.
        pictures = os.path.join(tempfile.gettempdir(), "Pictures")
        env = dict(os.environ, ALSOFT_DRIVERS="null", ALSOFT_LOGLEVEL="0", XDG_PICTURES_DIR=pictures,
                   XDG_DATA_HOME=os.path.join(work, "data"))
        w, h = SIZE
        subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 %dx%dx24" % (w + 40, h + 40), gloop,
                        "--assets", os.path.join(ROOT, "assets"), "--script", script, "--screen", "%dx%d" % SIZE],
                       cwd=work, env=env, check=True, stdout=subprocess.DEVNULL)
    for name in sorted(os.listdir(OUT)):
        print("wrote", os.path.join("docs", "screenshots", name))


if __name__ == "__main__":
    main()
