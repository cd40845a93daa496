#!/usr/bin/env bash
# Plays a two-finger stretch in the real window under Xvfb, then checks the captures and dumps.
# Usage: tests/window/run_window_test.sh path/to/gloop
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
gloop="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
cd "$out"
# No sound card on a CI machine: OpenAL's null driver still exercises the audio path.
ALSOFT_DRIVERS=null ALSOFT_LOGLEVEL=0 XDG_DATA_HOME="$out/data" \
  timeout 300 xvfb-run -a -s '-screen 0 720x1280x24' \
  "$gloop" --scene Sandbox --assets "$root/assets" --script "$here/stretch_script.json" \
  --dump end.json --screenshot end.png
node "$here/check_window_run.mjs" "$out"
