#!/usr/bin/env python3
"""Lays out the servable site from a web build: the page, the program, the packed first
scenes (gloop.data), every other asset file as a file of its own for the page to fetch in
the background, the asset list, the web app manifest with the app icons, and the service
worker, whose cache is named by the build's content hash so a new build replaces it cleanly.

Usage: python3 tools/package_web.py BUILD_APP_DIR OUT_DIR
  BUILD_APP_DIR holds gloop.js, gloop.wasm and gloop.data (build-web/app).
Deterministic: the same build gives the same site, byte for byte.
"""
import hashlib
import json
import os
import shutil
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
ASSETS = os.path.join(ROOT, "assets")
WEB = os.path.join(ROOT, "app", "web")
PROGRAM = ["gloop.js", "gloop.wasm", "gloop.data"]
ICON_SIZES = [48, 72, 96, 144, 192, 256, 384, 512]
THEME = "#f2e8fa"  # the game's lavender background


def digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 16), b""):
            h.update(block)
    return h.hexdigest()


def read_boot_list():
    scenes, files = [], []
    with open(os.path.join(WEB, "boot_files.txt")) as f:
        for line in f:
            line = line.strip()
            if line.startswith("# scenes:"):
                scenes = line.split(":", 1)[1].split()
            elif line and not line.startswith("#"):
                files.append(line)
    return scenes, set(files)


def asset_files():
    for folder, dirs, names in os.walk(ASSETS):
        dirs.sort()
        for n in sorted(names):
            if n.endswith(".md"):
                continue  # notes for people, not the game
            full = os.path.join(folder, n)
            yield os.path.relpath(full, ASSETS).replace(os.sep, "/"), full


def copy(src, dst):
    os.makedirs(os.path.dirname(dst), exist_ok=True)
    shutil.copyfile(src, dst)


def manifest():
    icons = [{"src": "icons/icon-%d.png" % s, "sizes": "%dx%d" % (s, s), "type": "image/png", "purpose": "any"}
             for s in ICON_SIZES]
    icons.append({"src": "icons/icon-512-maskable.png", "sizes": "512x512", "type": "image/png",
                  "purpose": "maskable"})
    return {
        "name": "Gloop",
        "short_name": "Gloop",
        "description": "A glossy slime to poke, stretch and knead; make your own, draw on it, play its levels.",
        "id": "./",
        "start_url": "./",
        "scope": "./",
        "display": "standalone",
        "orientation": "portrait",
        "background_color": THEME,
        "theme_color": THEME,
        "icons": icons,
    }


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    build, out = sys.argv[1], sys.argv[2]
    if os.path.exists(out):
        shutil.rmtree(out)
    os.makedirs(out)
    boot_scenes, boot_files = read_boot_list()

    for name in PROGRAM:
        copy(os.path.join(build, name), os.path.join(out, name))
    for size in ICON_SIZES:
        copy(os.path.join(ASSETS, "Icons", "icon-%d.png" % size), os.path.join(out, "icons", "icon-%d.png" % size))
    copy(os.path.join(ASSETS, "Icons", "icon-512-maskable.png"), os.path.join(out, "icons", "icon-512-maskable.png"))
    with open(os.path.join(out, "manifest.webmanifest"), "w") as f:
        json.dump(manifest(), f, indent=1)
        f.write("\n")

    # Every file the boot pack lacks, each under a name that carries its hash: a cache keeps an
    # unchanged file from one build to the next, and a changed one can never be served stale.
    lazy = []
    for rel, full in asset_files():
        if rel in boot_files:
            continue
        h = digest(full)[:16]
        copy(full, os.path.join(out, "assets", rel))
        lazy.append({"path": rel, "size": os.path.getsize(full), "url": "assets/%s?v=%s" % (rel, h)})
    missing = [f for f in boot_files if not os.path.exists(os.path.join(ASSETS, f))]
    if missing:
        raise SystemExit("boot_files.txt names files that are gone: %s" % ", ".join(missing))

    # The page from the sources: the build copies it only when the program relinks.
    copy(os.path.join(WEB, "index.html"), os.path.join(out, "index.html"))
    # The version: every byte the site serves, so any change makes a new service worker.
    site = hashlib.sha256()
    for name in ["index.html", "manifest.webmanifest"] + PROGRAM:
        site.update(name.encode() + b"\0" + digest(os.path.join(out, name)).encode())
    for entry in lazy:
        site.update(entry["url"].encode() + b"\0")
    version = site.hexdigest()[:16]
    listing = {"version": version, "bootScenes": boot_scenes, "files": lazy}
    with open(os.path.join(out, "assets.json"), "w") as f:
        json.dump(listing, f, separators=(",", ":"))

    # Every icon too: the browser reads the manifest's icons again offline.
    core = ["./", "index.html", "manifest.webmanifest", "assets.json"] + PROGRAM
    core += ["icons/icon-%d.png" % s for s in ICON_SIZES] + ["icons/icon-512-maskable.png"]
    with open(os.path.join(WEB, "sw.js")) as f:
        worker = f.read()
    worker = worker.replace("__GLOOP_VERSION__", version).replace("__GLOOP_CORE__", json.dumps(core))
    with open(os.path.join(out, "sw.js"), "w") as f:
        f.write(worker)

    total = sum(e["size"] for e in lazy)
    print("web site in %s: version %s, %d files fetched in the background (%.1f MB)" % (
        out, version, len(lazy), total / 1e6))


if __name__ == "__main__":
    main()
