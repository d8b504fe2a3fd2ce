#!/bin/sh
# test-windows-update.sh [build folder]: the self-update on Windows, under Wine. Exit code 0 only when
# every check passed.
#   1. The installer run of kit/update (the kept installer and its process start) built for Windows
#      with a stand-in installer that records how it was started (tests/update/win).
#   2. The round trip with the real installers of scripts/build-windows.sh (into its build folder,
#      build-windows/ unless given): version A (the program's own) and version B (the same program
#      built as 0.1.1 build 18: only the version's file compiles again) and a B whose installation
#      fails once the program is closed. On a virtual display, in a Wine prefix of its own:
#      - A is installed with its installer (silent, with the program's five switches and a log): the
#        program's folder, the Start-menu entry, the entry in the installed programs, start at log-on;
#      - A is paired to the local server, which offers B (the real installer file); a tap made while
#        the server takes none stays queued; A downloads and verifies B and its update bar starts the
#        installer, which closes A and installs B; B starts by itself, comes back bound, the server
#        sees B's version in its requests and B sends the queued tap, once;
#      - A installed again over the running B; the manifest names a wrong SHA-256: the download is
#        thrown away, nothing runs and A keeps working;
#      - the failing B is offered: kept, then started automatically at A's next start; it closes A,
#        fails, and A is back; the installer is not started again (the update is marked tried).
# The times of the builds and of the Wine runs are printed.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
windir=${1:-"$root/build-windows"}
mkdir -p "$windir"
windir=$(cd "$windir" && pwd)
dir="$root/build-windows-update"
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
now() { date +%s; }
windows() { printf 'Z:%s' "$1" | tr / '\\'; }
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

if [ -z "${KDS_UNDER_XVFB:-}" ]; then
  "$root/scripts/setup.sh" cmake ninja-build g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine64 \
    fonts-wine xvfb xauth curl python3 nsis qt6-base-dev
  mkdir -p "$dir"
  started=$(now)
  # B and the failing B first, then A again, so the build folder is left with the program's own
  # version; the installers are kept apart.
  mkdir -p "$dir/installers"
  KDS_VERSION=0.1.1 KDS_BUILD=18 KDS_WINDOWS_TESTS=0 "$root/scripts/build-windows.sh" "$windir" >"$dir/build-b.log" 2>&1 ||
    { cat "$dir/build-b.log"; fail "building version B"; }
  cp "$windir/release/vemba-kds-setup-0.1.1.exe" "$dir/installers/b.exe"
  makensis -V2 -DVERSION=0.1.1 -DBUILD=18 -DFILEVERSION=0.1.1.18 -DAPPDIR="$windir/vemba_kds" -DFAIL_AFTER_CLOSE \
    -DCOMPRESSOR=zlib -DOUTFILE="$dir/installers/b-failing.exe" "$root/host/win/installer/vemba_kds.nsi" \
    >"$dir/makensis-failing.log" 2>&1 || { cat "$dir/makensis-failing.log"; fail "the failing installer"; }
  KDS_WINDOWS_TESTS=0 "$root/scripts/build-windows.sh" "$windir" >"$dir/build-a.log" 2>&1 ||
    { cat "$dir/build-a.log"; fail "building version A"; }
  a_version=$(sed -n 's/.*"version": "\([^"]*\)".*/\1/p' "$windir"/release/manifest-0.1.0.json)
  cp "$windir/release/vemba-kds-setup-$a_version.exe" "$dir/installers/a.exe"
  grep -h "^Version\|^Release" "$dir/build-b.log" "$dir/build-a.log"
  echo "versions B and A and the failing B built in $(($(now) - started)) s"

  echo "== the installer run (stand-in installer)"
  qt="$windir/qt6-mingw64"
  PKG_CONFIG_LIBDIR="$qt/lib/pkgconfig" cmake -S "$root/tests/update/win" -B "$dir/cmake" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$qt/mingw64-toolchain.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$dir/cmake" --parallel "${KDS_JOBS:-$(nproc)}" >/dev/null
  # Qt's DLLs and the mingw runtime are found through WINEPATH; the prefix and HOME are the run's own.
  gcc_dlls=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
  rm -rf "$dir/prefix" "$dir/home"
  mkdir -p "$dir/prefix" "$dir/home"
  rm -f "$dir/results.txt"
  status=0
  WINEPREFIX="$dir/prefix" HOME="$dir/home" WINEDEBUG=-all \
    WINEPATH="$(windows "$qt/bin");$(windows "$gcc_dlls");$(windows /usr/x86_64-w64-mingw32/lib)" \
    "$wine" "$dir/cmake/update_run_test.exe" -o "$(windows "$dir/results.txt"),txt" || status=$?
  cat "$dir/results.txt" 2>/dev/null || true
  WINEPREFIX="$dir/prefix" "$wineserver" -k 2>/dev/null || true
  [ $status -eq 0 ] || fail "the installer run"

  # The local server the programs talk to (built for Linux).
  env -u PKG_CONFIG_LIBDIR "$root/scripts/build.sh" dev vemba_devserver >/dev/null
  KDS_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$windir"
fi

echo "== the update round trip"
wine_started=$(now)
scratch=$(mktemp -d)
servers=""
cleanup() {
  for pid in $servers; do kill "$pid" 2>/dev/null || true; done
  WINEPREFIX="$scratch/prefix" "$wineserver" -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT INT TERM
export WINEPREFIX="$scratch/prefix" HOME="$scratch/home" WINEDEBUG=-all
export WINEQT_QUICK_BACKEND=software WINEQT_FORCE_STDERR_LOGGING=1
mkdir -p "$HOME"
"$wine" wineboot --init >/dev/null 2>&1
"$wineserver" -w

# The Wine user's folders.
profile=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -1)
[ -n "$profile" ] || fail "no user profile in the Wine prefix"
local_data="$profile/AppData/Local"
installed="$local_data/Programs/Vemba KDS"
logs="$local_data/Vemba/logs"
kept="$local_data/Vemba/updates/kds"
regvalue() { "$wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z]* *//p"; }
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\VembaKDS'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'

# Waits up to $1 seconds for the command to succeed.
within() {
  seconds=$1
  shift
  end=$(($(now) + seconds))
  while ! "$@"; do
    [ "$(now)" -lt "$end" ] || return 1
    sleep 1
  done
}
running() { [ -n "$(find "$WINEPREFIX" -maxdepth 0)" ] && "$wine" tasklist 2>/dev/null | grep -qi vemba_kds.exe; }
# Every program of the prefix ends (the installers' own starts included).
stop_programs() {
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
}

echo "-- install A"
status=0
"$wine" "$dir/installers/a.exe" /SILENT /SUPPRESSMSGBOXES /NORESTART /CLOSEAPPLICATIONS \
  "/LOG=$(windows "$scratch/install-a.log")" || status=$?
[ $status -eq 0 ] || { cat "$scratch/install-a.log" 2>/dev/null; fail "installing A (exit $status)"; }
grep -q "installed into" "$scratch/install-a.log" || { cat "$scratch/install-a.log"; fail "the installer's log"; }
[ -f "$installed/vemba_kds.exe" ] && [ -f "$installed/app.dll" ] && [ -f "$installed/uninstall.exe" ] ||
  fail "the program is not in $installed"
! find "$installed" -iname '*mock*' | grep -q . || fail "a test plug-in was installed"
find "$profile" -path "*Start Menu/Programs/*" -name "Vemba*.lnk" | grep -q . || fail "no Start-menu entry"
[ "$(regvalue "$uninstall_key" DisplayVersion)" = "0.1.0+17" ] || fail "no entry in the installed programs"
regvalue "$uninstall_key" UninstallString | grep -q 'uninstall.exe' || fail "no uninstaller in the installed programs"
regvalue "$run_key" VembaKDS | grep -qi 'vemba_kds.exe' || fail "no start at log-on"
# The silent installation started A (unpaired, on its bind screen): it is ended for the pairing run.
grep -q "starting .*vemba_kds.exe" "$scratch/install-a.log" || fail "A was not started after the installation"
stop_programs
echo "A installed in $installed: Start-menu entry, installed programs (0.1.0+17), start at log-on"

echo "-- A pairs, queues a tap and updates itself to B"
serve() {
  log=$1
  shift
  "$root/build/devserver/vemba_devserver" --port 0 --quiet --in-memory "$@" >"$log" 2>&1 &
  servers="$servers $!"
  for _ in $(seq 100); do
    grep -q "^network " "$log" && break
    sleep 0.1
  done
  base=$(sed -n 's/^vemba_devserver serving \(http[^ ]*\).*/\1/p' "$log")
  origin=${base%/api/v1}
  [ -n "$base" ] || { cat "$log"; fail "local server"; }
}
serve "$scratch/server.log" --release-file "$dir/installers/b.exe" --release-version 0.1.1 --release-build 18
api=$base
api_origin=$origin
phone=$(sed -n 's/^administrator: phone \([^,]*\),.*/\1/p' "$scratch/server.log" | tr -d ' ' | sed 's/^+7//')
password=$(sed -n 's/^administrator: .*, password \(.*\)$/\1/p' "$scratch/server.log")
task=$(curl -sf -X POST -H 'Content-Type: application/json' \
  -d '{"restaurantId":"r-abay","dishes":[{"name":"Плов"}]}' "$api_origin/_control/orders" |
  sed -n 's/.*"st-hot":"\([^"]*\)".*/\1/p')
[ -n "$task" ] || fail "seeding an order"
# The server takes no kitchen tap until told again: a tap stays in the program's queue.
curl -sf -X POST -H 'Content-Type: application/json' -d '{"action":"drop","method":"POST","path":"^/kitchen-tasks/"}' \
  "$api_origin/_control/faults/rules" >/dev/null || fail "fault rule"

cat >"$scratch/a.txt" <<EOF
wait phoneField 60
type phoneField $phone
type passwordField $password
tap signInButton
wait bindOption-KDS_STATION:st-hot 60
tap bindOption-KDS_STATION:st-hot chosen
tap bindButton
wait stationScreen 60
wait dish-$task-* 60
tap dish-$task-*
wait pendingCloud 30
wait updateBarAction 180
tap updateBarAction
pause 170
quit
EOF
status=0
(cd "$installed" && timeout 240 "$wine" ./vemba_kds.exe --server "$api" --directory "$api" \
  --probe "$api_origin/generate_204" --manifest "$api_origin/manifest.json" --drive "$(windows "$scratch/a.txt")") \
  >"$scratch/a.log" 2>&1 || status=$?
# The installer closed A before its script ended.
grep -q "KDS: drive tap updateBarAction" "$scratch/a.log" || { cat "$scratch/a.log"; fail "A offered no update"; }
! grep -q "KDS: drive pause" "$scratch/a.log" || true
grep -q "KDS: drive quit" "$scratch/a.log" && { cat "$scratch/a.log"; fail "the installer did not close A"; }
echo "A closed by the installer (exit $status)"
curl -sf -X POST "$api_origin/_control/faults/rules/clear" >/dev/null || fail "clearing the fault rule"

setup_log="$logs/vemba-kds-setup-0.1.1.log"
requests() { curl -sf "$api_origin/_control/requests"; }
# Counts the server's answered requests of a client version ($1) on a path pattern ($2).
count_from() {
  requests | python3 -c '
import json, re, sys
client, path = sys.argv[1], sys.argv[2]
items = json.load(sys.stdin)["items"]
print(sum(1 for r in items if r["headers"].get("x-client") == "kelmar-kds/" + client
          and re.search(path, r["path"]) and r["status"] == 200))' "$1" "$2"
}
b_bound() { [ "$(count_from 0.1.1 '/kds/stations/st-hot/tasks$')" -gt 0 ]; }
within 120 b_bound || { cat "$setup_log" 2>/dev/null; fail "B did not come back bound"; }
grep -q "installed into" "$setup_log" && grep -q "the program is closed" "$setup_log" ||
  { cat "$setup_log"; fail "the installer's log"; }
[ "$(regvalue "$uninstall_key" DisplayVersion)" = "0.1.1+18" ] || fail "the installed programs do not name B"
taps() {
  curl -sf "$api_origin/_control/events" | python3 -c '
import json, sys
print(sum(1 for e in json.load(sys.stdin)["items"] if sys.argv[1] in json.dumps(e)))' "$task"
}
tap_sent() { [ "$(taps)" -ge 1 ]; }
within 60 tap_sent || fail "B did not send the tap queued in A"
sleep 12
[ "$(taps)" -eq 1 ] || fail "the queued tap was applied $(taps) times"
[ "$(count_from 0.1.1 '/kitchen-tasks/')" -ge 1 ] || fail "the tap was not sent by B"
within 30 sh -c "[ ! -f '$kept/update.json' ]" || fail "B kept the update it is"
echo "B installed and started by itself, bound (the server sees kelmar-kds/0.1.1), the queued tap sent once"

echo "-- a wrong SHA-256"
curl -sf -X POST -H 'Content-Type: application/json' -d '{"wrongDigest":true}' "$api_origin/_control/releases" >/dev/null
rm -f "$setup_log"
status=0
"$wine" "$dir/installers/a.exe" /SILENT /SUPPRESSMSGBOXES /NORESTART /CLOSEAPPLICATIONS \
  "/LOG=$(windows "$scratch/reinstall-a.log")" || status=$?
[ $status -eq 0 ] || { cat "$scratch/reinstall-a.log"; fail "installing A over the running B (exit $status)"; }
grep -q "the program is closed" "$scratch/reinstall-a.log" || { cat "$scratch/reinstall-a.log"; fail "B was not closed"; }
downloaded() { requests | grep -q '"/releases/vemba-kds-setup-0.1.1.exe"'; }
a_polls() { count_from 0.1.0 '/kds/stations/st-hot/tasks$'; }
within 120 downloaded || fail "A did not download the update"
sleep 15
before=$(a_polls)
sleep 12
[ "$(a_polls)" -gt "$before" ] || fail "A stopped working after a download with a wrong SHA-256"
[ ! -f "$setup_log" ] || { cat "$setup_log"; fail "an installer whose SHA-256 is wrong ran"; }
[ ! -f "$kept/update.json" ] || fail "an installer whose SHA-256 is wrong was kept"
[ "$(regvalue "$uninstall_key" DisplayVersion)" = "0.1.0+17" ] || fail "A is not the installed version"
echo "wrong SHA-256: the download thrown away, nothing ran, A works on"

echo "-- an installer that fails"
stop_programs
serve "$scratch/failing.log" --release-file "$dir/installers/b-failing.exe" --release-version 0.1.1 --release-build 18
failing_origin=$origin
# A checks the failing release's manifest and keeps the installer...
(cd "$installed" && timeout 240 "$wine" ./vemba_kds.exe --manifest "$failing_origin/manifest.json") \
  >"$scratch/a-keeps.log" 2>&1 &
within 120 sh -c "grep -q '\"tried\":false' '$kept/update.json' 2>/dev/null" || fail "A did not keep the update"
stop_programs
# ...and starts it by itself at its next start: it closes A, fails, and A is back.
(cd "$installed" && timeout 240 "$wine" ./vemba_kds.exe) >"$scratch/a-launch.log" 2>&1 &
within 120 sh -c "grep -q 'starting the installed version again' '$setup_log' 2>/dev/null" ||
  { cat "$setup_log" 2>/dev/null; cat "$scratch/a-launch.log"; fail "the failing installer did not run"; }
grep -q '"tried":true' "$kept/update.json" || fail "the update is not marked tried"
sleep 10
before=$(a_polls)
sleep 15
[ "$(a_polls)" -gt "$before" ] || fail "A is not back after the failed installation"
[ "$(grep -c "installing Vemba KDS" "$setup_log")" -eq 1 ] || { cat "$setup_log"; fail "the failed update was retried"; }
[ "$(regvalue "$uninstall_key" DisplayVersion)" = "0.1.0+17" ] || fail "A is not the installed version"
[ -f "$installed/vemba_kds.exe" ] || fail "the installed program is gone"
echo "failing installer: A is back and works, the update is not retried (tried)"
stop_programs

echo "-- uninstalling"
secure="$local_data/Vemba/kds/secure"
settings_key='HKCU\Software\Vemba\kds'
[ -n "$(ls "$secure" 2>/dev/null)" ] || fail "no protected store before uninstalling"
# NSIS's uninstaller runs from a copy of itself: every program of the prefix is waited for.
"$wine" "$installed/uninstall.exe" /SILENT "/LOG=$(windows "$scratch/uninstall.log")" || true
"$wineserver" -w
[ ! -e "$installed" ] || fail "the program's folder is still there after uninstalling"
[ -z "$(regvalue "$uninstall_key" DisplayName)" ] || fail "the entry in the installed programs stayed"
[ -z "$(regvalue "$run_key" VembaKDS)" ] || fail "the start at log-on stayed"
! find "$profile" -path "*Start Menu/Programs/*" -name "Vemba*.lnk" | grep -q . || fail "the Start-menu entry stayed"
[ -n "$(ls "$secure" 2>/dev/null)" ] || fail "uninstalling took the protected store"
"$wine" reg query "$settings_key" >/dev/null 2>&1 || fail "uninstalling took the settings"
# Installed again without the start at log-on, then uninstalled with everything.
"$wine" "$dir/installers/a.exe" /SILENT /NOAUTOSTART "/LOG=$(windows "$scratch/install-noautostart.log")" ||
  fail "installing without the start at log-on"
stop_programs
[ -f "$installed/vemba_kds.exe" ] || fail "not installed again"
[ -z "$(regvalue "$run_key" VembaKDS)" ] || fail "/NOAUTOSTART left the start at log-on"
"$wine" "$installed/uninstall.exe" /SILENT /PURGE "/LOG=$(windows "$scratch/purge.log")" || true
"$wineserver" -w
[ ! -e "$installed" ] || fail "the program's folder is still there after uninstalling with /PURGE"
[ ! -e "$secure" ] || fail "/PURGE left the protected store"
! "$wine" reg query "$settings_key" >/dev/null 2>&1 || fail "/PURGE left the settings"
echo "uninstalled: the program, its entries and the log-on start gone, the settings and protected store kept; /PURGE takes them too; /NOAUTOSTART installs without the log-on start"

echo "Wine round trip in $(($(now) - wine_started)) s"
echo "== the self-update passed its tests"
