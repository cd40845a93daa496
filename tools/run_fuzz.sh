#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan, UBSan with float-cast-overflow) and runs each
# for SECONDS on seeds from the shipped assets. One line per target; a finding fails the run
# and leaves its input in build-fuzz/findings/.
# Usage: tools/run_fuzz.sh SECONDS [TARGET ...]   (targets: store scene record script png wav mesh)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-180}"
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(store scene record script png wav mesh)
build="${FUZZ_BUILD:-build-fuzz}"
jobs="${JOBS:-4}"

if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ is not installed (tools/install_deps.sh fuzz installs it)" >&2
  exit 2
fi
# FUZZ_SKIP_BUILD=1 runs what is built (several runs of this script side by side).
if [ -z "${FUZZ_SKIP_BUILD:-}" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DGLOOP_FUZZ=ON -DGLOOP_SANITIZE=ON -DGLOOP_TESTS=OFF -DGLOOP_BENCH=OFF >"$build.log" 2>&1 ||
    { tail -20 "$build.log"; exit 1; }
  cmake --build "$build" -j "$jobs" $(printf -- '--target gloop_fuzz_%s ' "${targets[@]}") >>"$build.log" 2>&1 ||
    { grep -E "error" "$build.log" | head -20; exit 1; }
fi

# Seeds: the shipped files each reader meets, plus a few store texts (none ship).
seed() {
  local name="$1"
  shift
  local dir="$build/corpus/$name"
  mkdir -p "$dir"
  for f in "$@"; do [ -f "$f" ] && cp "$f" "$dir/"; done
  true
}
seed store tests/fuzz/seeds/store/*
seed scene assets/Scenes/*.json
seed record assets/Presets/*.json assets/SlimeMeshes/*Preset.json
seed script tests/app/*.json tests/window/*.json
seed png $(find assets -name '*.png')
seed wav $(find assets -name '*.wav')
seed mesh assets/SlimeMeshes/Blob.json assets/SlimeMeshes/Pad.json

mkdir -p "$build/findings"
failed=0
for t in "${targets[@]}"; do
  log="$build/fuzz_$t.log"
  # Mesh and record seeds are ~100 KB of JSON; longer inputs only slow the search down.
  max_len=16384
  case "$t" in mesh|record) max_len=200000 ;; esac
  if "$build/tests/fuzz/gloop_fuzz_$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
       -max_len="$max_len" -print_final_stats=1 -artifact_prefix="$build/findings/$t-" \
       "$build/corpus/$t" >"$log" 2>&1; then
    runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')"
    echo "fuzz $t: ${seconds} s, ${runs} runs, no finding"
  else
    echo "fuzz $t: FINDING (see $log and $build/findings/)"
    grep -E "ERROR|runtime error|invariant" "$log" | head -5
    failed=1
  fi
done
exit "$failed"
