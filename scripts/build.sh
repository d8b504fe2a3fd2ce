#!/bin/sh
# build.sh [preset] [targets...]: configures the CMake preset once (dev, asan or fuzz; see
# CMakePresets.json) and builds it with Ninja. A compiler cache outside the clone (ccache, in
# ~/.cache/vemba-kds-ccache unless CCACHE_DIR says otherwise) makes rebuilds of a fresh clone quick.
# KDS_JOBS sets how many compile jobs run at once (all processors by default).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
preset=${1:-dev}; [ $# -gt 0 ] && shift
case "$preset" in
  dev) dir="$root/build" ;;
  *) dir="$root/build-$preset" ;;
esac
launcher=""
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/vemba-kds-ccache}"
  # Paths inside the clone are hashed relative to it, so another clone of the tree hits the cache.
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
  launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
fi
if [ ! -f "$dir/build.ninja" ]; then
  # shellcheck disable=SC2086
  (cd "$root" && cmake --preset "$preset" $launcher)
fi
if [ $# -gt 0 ]; then
  cmake --build "$dir" --parallel "${KDS_JOBS:-$(nproc)}" --target "$@"
else
  cmake --build "$dir" --parallel "${KDS_JOBS:-$(nproc)}"
fi
