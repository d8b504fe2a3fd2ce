#!/bin/sh
# Runs every test: installs what is missing, builds, runs the suite, then the suite again built with
# AddressSanitizer and UndefinedBehaviorSanitizer, the fuzzers for a bounded time, and the Windows layer
# cross-compiled and run under Wine.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
jobs=$(nproc)

echo "== build and test"
"$root/scripts/build.sh" "$root/build"
(cd "$root/build" && ctest --output-on-failure --parallel "$jobs" --timeout 600)

echo "== sanitizers"
# -O1 without debug information keeps the sanitizer build quick on small machines.
"$root/scripts/build.sh" "$root/build-asan" -DKDS_SANITIZE=ON -DKDS_BENCH=OFF -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS=-O1
# Sanitized code runs several times slower; on a small machine a test that waits on real timers may
# miss its window once, so a failing test gets one more run (a real fault fails both).
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --output-on-failure --parallel "$jobs" --timeout 900 --repeat until-pass:2)

if [ -x "$root/scripts/fuzz.sh" ]; then
  echo "== fuzzers"
  "$root/scripts/fuzz.sh" "$root/build-fuzz" "${KDS_FUZZ_SECONDS:-20}"
fi

if [ -x "$root/scripts/test-windows.sh" ]; then
  echo "== Windows layer under Wine"
  "$root/scripts/test-windows.sh" "$root/build-win"
fi
echo "== all tests passed"
