#!/usr/bin/env bash
# Runs one stage of a make target with its output in a log file, and prints one line: the
# stage, ok or FAILED, the time it took, and the log's summary line when one is asked for.
# On failure the end of the log follows.
# Usage: tools/stage.sh NAME [--summary REGEX] -- COMMAND...
set -uo pipefail
name="$1"
shift
summary=""
if [ "${1:-}" = "--summary" ]; then
  summary="$2"
  shift 2
fi
[ "${1:-}" = "--" ] && shift
mkdir -p "${STAGE_LOGS:-build/logs}"
log="${STAGE_LOGS:-build/logs}/$(tr -c 'a-zA-Z0-9\n' '-' <<<"$name").log"
start=$(date +%s)
"$@" >"$log" 2>&1
rc=$?
took=$(($(date +%s) - start))
note=""
[ -n "$summary" ] && note="$(grep -E -- "$summary" "$log" | tail -1)"
if [ $rc -eq 0 ]; then
  printf '%-26s ok (%d s)%s\n' "$name" "$took" "${note:+  $note}"
else
  printf '%-26s FAILED (%d s), log: %s\n' "$name" "$took" "$log"
  tail -40 "$log" | sed 's/^/    /'
fi
exit $rc
