#!/bin/sh
# fuzz.sh [seconds per target]: builds the libFuzzer targets of the kitchen decoders with clang (the
# fuzz preset, into build-fuzz) and runs each one for the given time (default 30 s). The corpus lives
# in a temporary folder seeded from tests/fuzz/seeds; inputs that crash are kept as
# build-fuzz/fuzz-findings/<target>-*. Exits non-zero when any target found something.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build-fuzz"
seconds=${1:-30}
targets="station_queue assembly board stop_list device_info staff date_time pending"

build_targets=""
for t in $targets; do build_targets="$build_targets fuzz_$t"; done
# shellcheck disable=SC2086
"$root/scripts/build.sh" fuzz $build_targets

work=$(mktemp -d "${TMPDIR:-/tmp}/kds-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
findings="$dir/fuzz-findings"
mkdir -p "$findings"

status=0
for t in $targets; do
  corpus="$work/$t"
  mkdir -p "$corpus"
  cp "$root/tests/fuzz/seeds/$t/"* "$corpus/"
  dict=""
  [ "$t" = date_time ] || dict="-dict=$root/tests/fuzz/kitchen.dict"
  echo "== fuzz_$t for $seconds s"
  # shellcheck disable=SC2086
  if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      "$dir/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len=16384 -timeout=10 \
      -artifact_prefix="$findings/$t-" -print_final_stats=1 $dict "$corpus" >"$work/$t.log" 2>&1; then
    status=1
    echo "fuzz_$t found a problem; its log:"
    tail -n 60 "$work/$t.log"
  else
    grep -E "stat::number_of_executed_units|cov:" "$work/$t.log" | tail -n 2
  fi
done
exit $status
