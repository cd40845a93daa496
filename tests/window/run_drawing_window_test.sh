#!/usr/bin/env bash
# Draws two strokes in the play scene's drawing mode in the real window under Xvfb and takes
# a screenshot with the drawing mode's camera button; then checks that the PNG landed in the
# pictures folder as <productName>/<productName>_yyyy-MM-dd-HHmmss.png and shows the strokes.
# Usage: tests/window/run_drawing_window_test.sh path/to/gloop
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
gloop="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
cd "$out"
ALSOFT_DRIVERS=null ALSOFT_LOGLEVEL=0 XDG_DATA_HOME="$out/data" XDG_PICTURES_DIR="$out/pictures" \
  timeout 300 xvfb-run -a -s '-screen 0 720x1280x24' \
  "$gloop" --scene CreateGameScene --assets "$root/assets" --script "$here/drawing_script.json" --dump end.json
node "$here/check_drawing_capture.mjs" "$out"
