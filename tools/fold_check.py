#!/usr/bin/env python3
"""Measures how the slime's drawn surface folds under hard handling, through the headless runner.

Two scripted handlings, each on the presets given (default 0, the plain sandbox slime):
  knead   three fingers pressing in and out while circling the centre, 3 s, then let go
  stretch one finger dragged from inside the slime to the screen's right edge, held, let go
The runner dumps every other frame; the report gives, per handling and preset, the largest
`flipped` and `maxCrease` of the deformer's dump while touched, and both again 3 s after
the fingers lifted.

Usage: python3 tools/fold_check.py path/to/gloop [--scene Sandbox] [--presets 0,6,14] [--assets DIR] [--json]
"""
import argparse
import json
import math
import os
import subprocess
import sys
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
W, H = 720, 1280


def touch(fid, phase, x, y):
    return {"touch": {"id": fid, "phase": phase, "x": round(x / W, 5), "y": round(y / H, 5)}}


def knead_frames():
    """Per frame: list of (finger, x, y) in pixels; 180 frames of three circling, pumping fingers."""
    frames = []
    for f in range(180):
        t = f / 60.0
        out = []
        for k in range(3):
            a = 2 * math.pi * (k / 3.0 + t / 1.5)
            r = 150 + 110 * math.sin(2 * math.pi * t / 1.0 + k)  # 40 .. 260 px from the centre
            out.append((k, W / 2 + r * math.cos(a), H / 2 + r * math.sin(a)))
        frames.append(out)
    return frames


def stretch_frames():
    frames = []
    x0, x1 = W / 2 + 60, W - 4
    for f in range(41):
        frames.append([(0, x0 + (x1 - x0) * f / 40.0, H / 2)])
    frames += [[(0, x1, H / 2)]] * 20
    return frames


def script(preset, moves, dump_dir):
    steps = [{"frames": 3}]
    if preset is not None:
        steps += [{"message": {"object": "/SlimeSettings", "name": "SetSettings", "arg": preset}}, {"frames": 4}]
    down = set()
    dumps = []
    for i, fingers in enumerate(moves):
        for fid, x, y in fingers:
            steps.append(touch(fid, "moved" if fid in down else "began", x, y))
            down.add(fid)
        steps.append({"frames": 1})
        if i % 2 == 1:
            name = os.path.join(dump_dir, "held%04d.json" % i)
            steps.append({"dump": name})
            dumps.append(name)
    last = moves[-1]
    for fid, x, y in last:
        steps.append(touch(fid, "ended", x, y))
    steps.append({"frames": 180})
    rest = os.path.join(dump_dir, "rest.json")
    steps.append({"dump": rest})
    return {"steps": steps}, dumps, rest


def deformer(path):
    with open(path) as f:
        return json.load(f)["state"]["MeshDeformer"]


def measure(gloop, assets, scene, preset, name, moves):
    with tempfile.TemporaryDirectory() as tmp:
        s, dumps, rest = script(preset, moves, tmp)
        sp = os.path.join(tmp, "script.json")
        with open(sp, "w") as f:
            json.dump(s, f)
        subprocess.run([gloop, "--headless", "--scene", scene, "--assets", assets,
                        "--script", sp, "--dump", os.path.join(tmp, "end.json")], check=True,
                       stdout=subprocess.DEVNULL)
        held = [deformer(d) for d in dumps]
        r = deformer(rest)
        return {
            "handling": name, "preset": preset,
            "maxFlipped": max(h["flipped"] for h in held),
            "maxCrease": round(max(h["maxCrease"] for h in held), 1),
            "maxCapturedFingers": max(h.get("capturedFingers", 0) for h in held),
            "restFlipped": r["flipped"], "restCrease": round(r["maxCrease"], 1),
            "restOffset": round(r["maxOffset"], 4),
        }


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("gloop")
    ap.add_argument("--scene", default="Sandbox")
    ap.add_argument("--presets", default="0")
    ap.add_argument("--assets", default=os.path.join(ROOT, "assets"))
    ap.add_argument("--json", action="store_true")
    a = ap.parse_args()
    rows = []
    for p in [int(x) for x in a.presets.split(",")]:
        rows.append(measure(a.gloop, a.assets, a.scene, p, "knead", knead_frames()))
        rows.append(measure(a.gloop, a.assets, a.scene, p, "stretch", stretch_frames()))
    if a.json:
        print(json.dumps(rows, indent=1))
        return
    print("%-8s %6s %8s %9s %8s %8s %8s" % ("handling", "preset", "flipped", "maxCrease", "fingers", "restFlip", "restCrs"))
    for r in rows:
        print("%-8s %6d %8d %9.1f %8d %8d %8.1f" % (r["handling"], r["preset"], r["maxFlipped"], r["maxCrease"],
                                                    r["maxCapturedFingers"], r["restFlipped"], r["restCrease"]))


if __name__ == "__main__":
    sys.exit(main())
