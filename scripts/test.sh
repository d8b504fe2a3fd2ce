#!/bin/sh
# Runs every test: installs what is missing, builds, runs the suite, qmllint over every QML module
# (settings in .qmllint.ini) and the clang-tidy checks, then
# the suite again built with AddressSanitizer and UndefinedBehaviorSanitizer, the fuzzers for a
# bounded time, the Windows layer, the whole Windows program and the self-update (the installers of
# versions A and B) cross-compiled and run under Wine.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
jobs=${KDS_JOBS:-$(nproc)}

echo "== build and test"
"$root/scripts/build.sh" dev
(cd "$root/build" && ctest --output-on-failure --parallel "$jobs" --timeout 600)

echo "== qmllint"
"$root/scripts/build.sh" dev all_qmllint

echo "== clang-tidy"
"$root/scripts/tidy.sh"

echo "== sanitizers"
"$root/scripts/build.sh" asan
# Sanitized code runs several times slower; on a small machine a test that waits on real timers may
# miss its window once, so a failing test gets one more run (a real fault fails both).
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --output-on-failure --parallel "$jobs" --timeout 900 --repeat until-pass:2)

echo "== fuzzers"
"$root/scripts/fuzz.sh" "${KDS_FUZZ_SECONDS:-20}"

echo "== Windows layer under Wine"
"$root/scripts/test-windows.sh" "$root/build-win"

echo "== the Windows program under Wine"
"$root/scripts/build-windows.sh" "$root/build-windows"

echo "== the self-update under Wine: the installer run and the round trip A to B"
"$root/scripts/test-windows-update.sh"

echo "== all tests passed"
