#!/bin/sh
# build-windows.sh [build folder]: cross-compiles the whole program for Windows with mingw-w64
# against the Qt for Windows in $KDS_WINDOWS_QT (default: ../shared/windows-qt beside the clone),
# lays out the runnable folder (vemba_kds.exe, app.dll, Qt's DLLs, plug-ins and QML modules,
# qt.conf, the Inter typeface; no test plug-ins) and makes the release from it: the installer
# (NSIS, host/win/installer), the zip of the same folder and the manifest that names the installer
# with its size and SHA-256. Then runs the Windows program's tests under Wine
# (scripts/test-windows-app.sh; KDS_WINDOWS_TESTS=0 skips them).
# KDS_VERSION and KDS_BUILD give the version built (default: the program's own, 0.1.0 build 17);
# another version compiles only the one file that holds it again and relinks. KDS_RELEASE_URL is the
# address the installer is published under, for the manifest (default https://updates.vemba.kz/releases).
# Installs the Debian packages it needs when they are missing. In the build folder (build-windows/):
#   qt6-mingw64/         the unpacked Qt for Windows (unpacked again only when the archive changes)
#   cmake/               the CMake build
#   vemba_kds/           the runnable folder (of the version built last)
#   release/             per version: vemba-kds-setup-<version>.exe, vemba_kds-<version>-windows-x64.zip
#                        and manifest-<version>.json ({"apps": {"kds": {"latest": {...}}}})
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$root/build-windows"}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
winqt=${KDS_WINDOWS_QT:-"$root/../shared/windows-qt"}
archive="$winqt/qt6-mingw64.tar.xz"
deploy="$winqt/deploy.py"

"$root/scripts/setup.sh" cmake ninja-build ccache pkg-config python3 zip nsis binutils-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix qt6-base-dev qt6-declarative-dev qt6-declarative-dev-tools qt6-shadertools-dev fonts-inter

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

now() { date +%s; }
started=$(now)
build="$dir/cmake"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$qt/mingw64-toolchain.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DKDS_TESTS=OFF -DKDS_BENCH=OFF
fi
# The version, given again on every run (empty: the program's own).
cached() { sed -n "s/^$1:STRING=//p" "$build/CMakeCache.txt"; }
if [ "$(cached KDS_VERSION)" != "${KDS_VERSION:-}" ] || [ "$(cached KDS_BUILD)" != "${KDS_BUILD:-}" ]; then
  cmake "$build" -DKDS_VERSION="${KDS_VERSION:-}" -DKDS_BUILD="${KDS_BUILD:-}" >/dev/null
fi
cmake --build "$build" --parallel "${KDS_JOBS:-$(nproc)}" --target vemba_kds
header="$build/kit/version/generated/kds_build_version.h"
version=$(sed -n 's/^#define KDS_VERSION_NUMBER "\(.*\)"/\1/p' "$header")
buildno=$(sed -n 's/^#define KDS_VERSION_BUILD \([0-9]*\)$/\1/p' "$header")
numbers=$(sed -n 's/^#define KDS_VERSION_\(MAJOR\|MINOR\|PATCH\) \([0-9]*\)$/\2/p' "$header" | tr '\n' .)
[ -n "$version" ] && [ -n "$buildno" ] || { echo "No version in $header" >&2; exit 1; }
echo "Version $version build $buildno compiled in $(($(now) - started)) s"

# The runnable folder, made afresh.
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
# Qt's test plug-ins (the mock speech engine) are no part of a release.
find "$out" -iname '*mock*' -exec rm -f {} +
# The typeface the screens are drawn in (Windows has no Inter; under Wine no text shows without it).
for face in Regular Medium SemiBold Bold ExtraBold; do
  cp "/usr/share/fonts/opentype/inter/Inter-$face.otf" "$out/fonts/"
done
cp /usr/share/doc/fonts-inter/copyright "$out/fonts/Inter-copyright.txt"

# The release: the installer and the zip of the same folder, and the manifest naming the installer.
release="$dir/release"
mkdir -p "$release"
rm -f "$dir"/vemba_kds-*-windows-x64.zip
zipfile="$release/vemba_kds-$version-windows-x64.zip"
rm -f "$zipfile"
(cd "$dir" && zip -qr -9 "$zipfile" vemba_kds)
setup="vemba-kds-setup-$version.exe"
started=$(now)
makensis -V2 -DVERSION="$version" -DBUILD="$buildno" -DFILEVERSION="$numbers$buildno" -DAPPDIR="$out" \
  -DOUTFILE="$release/$setup" ${KDS_INSTALLER_DEFINES:-} "$root/host/win/installer/vemba_kds.nsi" \
  >"$dir/makensis.log" 2>&1 || { cat "$dir/makensis.log"; exit 1; }
size=$(stat -c %s "$release/$setup")
sha=$(sha256sum "$release/$setup" | cut -d' ' -f1)
printf '{"apps": {"kds": {"latest": {"version": "%s", "build": %s, "url": "%s/%s", "size": %s, "sha256": "%s", "date": "%s"}}}}\n' \
  "$version" "$buildno" "${KDS_RELEASE_URL:-https://updates.vemba.kz/releases}" "$setup" "$size" "$sha" \
  "$(date -u +%Y-%m-%dT%H:%M:%SZ)" >"$release/manifest-$version.json"
echo "Windows program: $out ($(du -sh "$out" | cut -f1))"
echo "Release $version+$buildno in $release: $setup ($(du -h "$release/$setup" | cut -f1), made in $(($(now) - started)) s, sha256 $sha), $(basename "$zipfile") ($(du -h "$zipfile" | cut -f1)), manifest-$version.json"

if [ "${KDS_WINDOWS_TESTS:-1}" != 0 ]; then
  "$root/scripts/test-windows-app.sh" "$dir"
fi
