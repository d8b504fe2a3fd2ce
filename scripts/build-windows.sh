#!/bin/sh
# build-windows.sh [build folder]: cross-compiles the whole program for Windows with mingw-w64
# against the Qt for Windows in $KDS_WINDOWS_QT (default: ../shared/windows-qt beside the clone),
# lays out the runnable folder (vemba_kds.exe, app.dll, Qt's DLLs, plug-ins and QML modules,
# qt.conf, the Inter typeface) and zips it as the release artefact, then runs the Windows
# program's tests under Wine (scripts/test-windows-app.sh; KDS_WINDOWS_TESTS=0 skips them).
# Installs the Debian packages it needs when they are missing. In the build folder (build-windows/):
#   qt6-mingw64/         the unpacked Qt for Windows (unpacked again only when the archive changes)
#   cmake/               the CMake build
#   vemba_kds/           the runnable folder
#   vemba_kds-<version>-windows-x64.zip
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$root/build-windows"}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
winqt=${KDS_WINDOWS_QT:-"$root/../shared/windows-qt"}
# A clone that does not stand beside the shared folder finds it where this machine keeps it.
[ -n "${KDS_WINDOWS_QT:-}" ] || [ -f "$winqt/qt6-mingw64.tar.xz" ] || winqt=/work/shared/windows-qt
archive="$winqt/qt6-mingw64.tar.xz"
deploy="$winqt/deploy.py"

"$root/scripts/setup.sh" cmake ninja-build ccache pkg-config python3 zip binutils-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix qt6-base-dev qt6-declarative-dev qt6-declarative-dev-tools qt6-shadertools-dev fonts-inter

if [ ! -f "$archive" ] || [ ! -f "$deploy" ]; then
  echo "No Qt for Windows at $winqt (set KDS_WINDOWS_QT to the folder holding qt6-mingw64.tar.xz and deploy.py)" >&2
  exit 1
fi

# The Qt for Windows, unpacked once per archive.
qt="$dir/qt6-mingw64"
sum=$(sha256sum "$archive" | cut -d' ' -f1)
if [ "$(cat "$dir/qt6-mingw64.sha256" 2>/dev/null || true)" != "$sum" ]; then
  echo "Unpacking $archive"
  rm -rf "$qt" "$dir/qt6-mingw64.sha256" "$dir/cmake"
  tar -xJf "$archive" -C "$dir"
  echo "$sum" > "$dir/qt6-mingw64.sha256"
fi

# A compiler cache outside the clone, shared with scripts/build.sh; paths inside the clone are hashed
# relative to it, so another clone of the tree hits the cache.
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/vemba-kds-ccache}"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
# pkg-config finds the Windows libqrencode (also when the build configures itself again).
export PKG_CONFIG_LIBDIR="$qt/lib/pkgconfig"

build="$dir/cmake"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$qt/mingw64-toolchain.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DKDS_TESTS=OFF -DKDS_BENCH=OFF
fi
cmake --build "$build" --parallel 4 --target vemba_kds

# The runnable folder, made afresh.
version=$(sed -n 's/^#define KDS_VERSION_TEXT "\(.*\)"/\1/p' "$root/host/win/resources/version.h")
out="$dir/vemba_kds"
rm -rf "$out"
mkdir -p "$out/fonts"
cp "$build/host/vemba_kds.exe" "$build/app/entry/app.dll" "$out/"
# The QML the program imports lives in app/ and kit/ only (the tests and build folders import more).
sources="$dir/qml-sources"
rm -rf "$sources"
mkdir -p "$sources"
ln -s "$root/app" "$sources/app"
ln -s "$root/kit" "$sources/kit"
# app.dll first (the DLLs only it needs), then the executable (strips everything).
STRIP=0 python3 "$deploy" "$out/app.dll" "$qt" "$sources" "$out" >/dev/null
python3 "$deploy" "$out/vemba_kds.exe" "$qt" "$sources" "$out" >"$dir/deploy.log"
head -1 "$dir/deploy.log"
rm -rf "$sources"
# The typeface the screens are drawn in (Windows has no Inter; under Wine no text shows without it).
for face in Regular Medium SemiBold Bold ExtraBold; do
  cp "/usr/share/fonts/opentype/inter/Inter-$face.otf" "$out/fonts/"
done
cp /usr/share/doc/fonts-inter/copyright "$out/fonts/Inter-copyright.txt"

zipfile="$dir/vemba_kds-$version-windows-x64.zip"
rm -f "$zipfile"
(cd "$dir" && zip -qr -9 "$zipfile" vemba_kds)
echo "Windows program: $out ($(du -sh "$out" | cut -f1)), release archive $zipfile ($(du -h "$zipfile" | cut -f1))"

if [ "${KDS_WINDOWS_TESTS:-1}" != 0 ]; then
  "$root/scripts/test-windows-app.sh" "$dir"
fi
