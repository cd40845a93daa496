#!/usr/bin/env bash
# A new user's first commands, with the exit codes and messages the README promises.
# Usage: tests/app/first_minutes_check.sh path/to/gloop
set -uo pipefail
gloop="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"  # another folder than the sources: the assets must be found beside the program
failures=0

# expect CODE PATTERN -- command...: the exit code, and PATTERN in its stdout+stderr.
expect() {
  local code="$1" pattern="$2"
  shift 3
  local out rc
  out="$(timeout 60 "$@" 2>&1)"
  rc=$?
  if [ "$rc" -ne "$code" ] || ! grep -qE -- "$pattern" <<<"$out"; then
    echo "FAIL: $* -> exit $rc (wanted $code), output:"
    sed 's/^/    /' <<<"$out" | head -8
    failures=$((failures + 1))
  fi
}
script() { printf '%s' "$2" >"$work/$1"; echo "$work/$1"; }

expect 0 "--assets" -- "$gloop" --help
expect 0 "" -- "$gloop" --headless --scene Lab --frames 2
expect 2 "unknown argument --bogus" -- "$gloop" --bogus
expect 1 "no display" -- env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$gloop" --scene Lab
expect 2 "scenes: .*Lab" -- "$gloop" --headless --scene BuildSettings
expect 2 "scenes: .*Lab" -- "$gloop" --headless --scene NoSuchScene
expect 2 "line 1, column" -- "$gloop" --headless --scene Lab --script "$(script cut.json '{"steps": [{"frames": 1}')"
expect 3 "step 1: touch" -- "$gloop" --headless --scene Lab --script "$(script t.json '{"steps": [{"frames": 1}, {"touch": 5}]}')"
expect 3 "step 0: each step" -- "$gloop" --headless --scene Lab --script "$(script k.json '{"steps": [{"frames": 1, "dump": "x"}]}')"
expect 3 "step 0: scene: there is no scene 'Nope'" -- "$gloop" --headless --scene Lab \
  --script "$(script s.json '{"steps": [{"scene": "Nope"}, {"frames": 1}]}')"
expect 5 "was not written" -- "$gloop" --headless --scene Lab --store "$work/no/such/folder/store.json" \
  --script "$(script w.json '{"steps": [{"store": {"shopcurrency": 5}}, {"frames": 1}]}')"

[ "$failures" -eq 0 ] && echo "first minutes: all checks passed"
exit "$failures"
