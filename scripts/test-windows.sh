#!/bin/sh
# test-windows.sh [build folder]: cross-compiles the Windows host layer (host/win) with mingw-w64
# and runs its tests under Wine, with a virtual display for the window tests. Installs the Debian
# packages it needs when they are missing. Exit code 0 only when every test passed.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$root/build-w"}
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

"$root/scripts/setup.sh" cmake ninja-build g++-mingw-w64-x86-64 wine64 xvfb xauth

cmake -S "$root/host/win" -B "$dir" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release
cmake --build "$dir" --parallel "${KDS_JOBS:-$(nproc)}"

# The Qt glue (host/win/qt) is built with the whole program against the Qt for Windows by
# scripts/build-windows.sh.

# A private Wine prefix and home for this run, removed at the end.
scratch=$(mktemp -d)
export WINEPREFIX="$scratch/prefix" HOME="$scratch/home" WINEDEBUG=-all
mkdir -p "$HOME"
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT INT TERM

# The screen is large enough for the window test at 192 DPI (2560 x 1440 and its frame); Windows
# clamps a window to the screen. Wine boots the prefix first, then ctest runs each .exe under Wine.
status=0
xvfb-run -a -s "-screen 0 3840x2160x24" sh -c '
  "$1" wineboot --init >/dev/null 2>&1
  "$2" -w
  ctest --test-dir "$3" --output-on-failure --parallel 2 --timeout 300
' sh "$wine" "$wineserver" "$dir" || status=$?
exit $status
