#!/bin/sh
# test-windows-update.sh [build folder]: builds the installer run (kit/update's kept installer and
# its process start) for Windows against the Qt for Windows in $KDS_WINDOWS_QT (default:
# ../shared/windows-qt beside the clone) with a stand-in installer, and runs its test under Wine
# (tests/update/win). Exit code 0 only when the test passed. In the build folder
# (build-windows-update/): qt6-mingw64/ (the unpacked Qt), cmake/, prefix/ (Wine's), results.txt.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$root/build-windows-update"}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
winqt=${KDS_WINDOWS_QT:-"$root/../shared/windows-qt"}
archive="$winqt/qt6-mingw64.tar.xz"
wine=/usr/lib/wine/wine64

"$root/scripts/setup.sh" cmake ninja-build g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine64 qt6-base-dev
if [ ! -f "$archive" ]; then
  echo "No Qt for Windows at $winqt (set KDS_WINDOWS_QT to the folder holding qt6-mingw64.tar.xz)" >&2
  exit 1
fi

if [ ! -d "$dir/qt6-mingw64" ] || [ "$archive" -nt "$dir/qt6-mingw64" ]; then
  rm -rf "$dir/qt6-mingw64"
  tar -xJf "$archive" -C "$dir"
  touch "$dir/qt6-mingw64"
fi
PKG_CONFIG_LIBDIR="$dir/qt6-mingw64/lib/pkgconfig" cmake -S "$root/tests/update/win" -B "$dir/cmake" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$dir/qt6-mingw64/mingw64-toolchain.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$dir/cmake" --parallel "${KDS_JOBS:-$(nproc)}"

# Qt's DLLs and the mingw runtime are found through WINEPATH; the prefix and HOME are the run's own.
windows() { printf 'Z:%s' "$1" | tr / '\\'; }
gcc_dlls=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
mkdir -p "$dir/prefix" "$dir/home"
rm -f "$dir/results.txt"
status=0
WINEPREFIX="$dir/prefix" HOME="$dir/home" WINEDEBUG=-all \
  WINEPATH="$(windows "$dir/qt6-mingw64/bin");$(windows "$gcc_dlls");$(windows /usr/x86_64-w64-mingw32/lib)" \
  "$wine" "$dir/cmake/update_run_test.exe" -o "$(windows "$dir/results.txt"),txt" || status=$?
cat "$dir/results.txt" 2>/dev/null || true
exit $status
