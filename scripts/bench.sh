#!/bin/sh
# Runs the benchmarks and prints their figures (nothing is asserted). KDS_SOAK_SECONDS sets the soak.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" dev
b="$root/build/bench"
run() { "$root/tests/run-isolated.sh" plain "$@" 2>/dev/null | grep -v '^KDS'; }
for bench in "$b"/*/bench_*; do
  # Only the programs: the build also makes folders named bench_*_autogen.
  [ -f "$bench" ] && [ -x "$bench" ] || continue
  case "$(basename "$bench")" in
    bench_controller) run "$bench" latency; run "$bench" soak "${KDS_SOAK_SECONDS:-120}" ;;
    # The real speech engine, privately (its default sound output hangs without a sound card).
    bench_voice_refresh) "$root/tests/voice/with-speech.sh" plain "$bench" 2>/dev/null | grep -v '^KDS' ;;
    *) run "$bench" ;;
  esac
done
