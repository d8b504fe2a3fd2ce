#!/bin/sh
# test-windows-app.sh [build folder]: runs the Windows program laid out by scripts/build-windows.sh
# (build-windows/vemba_kds) under Wine on a virtual display:
#   1. --self-test loads every view;
#   2. end to end against the Linux local server on loopback: a fresh program shows the bind screen,
#      signs in, binds to the hot station and shows its order (screenshot windows-station.png in the
#      build folder); the device token is in the DPAPI store under the Wine profile and not in the
#      settings; restarted, the program comes back bound on the station screen;
#      then a service by the key map's keys alone: a card bumped until it leaves, and undone;
#      the log is under LOCALAPPDATA\Vemba\logs and a support bundle can be made;
#   3. with the hardware path asked for (which cannot draw under Wine) the program falls back to the
#      software renderer at once, keeps it in its settings and shows the station;
#      start to the first frame of the station screen, timed (three runs, printed, not asserted);
#   4. a second copy started while the first runs leaves at once (the display's picture with the
#      first one on it: windows-screen.png in the build folder); one started as after a crash waits
#      for the first to end and runs;
#   5. the window's place and size at 96 and 144 dpi;
#   6. the branch edge server over HTTPS and WSS through Schannel: a program bound where the edge is
#      announced with its certificate's pin moves to it; with a wrong pin it never talks to it.
# Each run of this script has its own WINEPREFIX and HOME. The Wine-only settings (Qt Quick's
# software back end, Qt's log on stderr) are given here, as WINEQT_ variables, never by the program.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$root/build-windows"}
dir=$(cd "$dir" && pwd)
app="$dir/vemba_kds"
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

if [ -z "${KDS_UNDER_XVFB:-}" ]; then
  "$root/scripts/setup.sh" wine64 fonts-wine xvfb xauth curl imagemagick openssl xdotool dbus gnome-keyring
  # The Linux local server the program talks to (built for Linux: not with the Windows libraries
  # scripts/build-windows.sh points pkg-config at).
  env -u PKG_CONFIG_LIBDIR "$root/scripts/build.sh" dev vemba_devserver vemba_kds >/dev/null
  KDS_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 3840x2160x24" "$0" "$dir"
fi

[ -f "$app/vemba_kds.exe" ] || { echo "No $app/vemba_kds.exe: run scripts/build-windows.sh" >&2; exit 1; }

scratch=$(mktemp -d)
servers=""
cleanup() {
  for pid in $servers; do kill "$pid" 2>/dev/null || true; done
  for prefix in "$scratch"/prefix*; do
    [ -d "$prefix" ] && WINEPREFIX="$prefix" "$wineserver" -k 2>/dev/null || true
  done
  rm -rf "$scratch"
}
trap cleanup EXIT INT TERM
export WINEPREFIX="$scratch/prefix" HOME="$scratch/home" WINEDEBUG=-all
export WINEQT_QUICK_BACKEND=software WINEQT_FORCE_STDERR_LOGGING=1
mkdir -p "$HOME"

fail() {
  echo "FAILED: $*" >&2
  exit 1
}
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Runs the program in its folder (as a user starts it) with a time limit; stderr to the log file.
run() {
  log=$1
  shift
  status=0
  (cd "$app" && timeout 240 "$wine" ./vemba_kds.exe "$@") >"$log" 2>&1 || status=$?
  return $status
}

echo "== Wine prefix"
start=$(now_ms)
"$wine" wineboot --init >/dev/null 2>&1
"$wineserver" -w
echo "prefix booted in $(($(now_ms) - start)) ms"

echo "== self-test"
status=0
run "$scratch/self-test.log" --self-test || status=$?
grep -q "KDS: self-test passed" "$scratch/self-test.log" && [ $status -eq 0 ] ||
  { cat "$scratch/self-test.log"; fail "self-test (exit $status)"; }
echo "KDS: self-test passed"

echo "== end to end against the local server"
# Starts a local server with the options given, its log in $1; sets base, origin, phone, password
# and links (the program's options that point it there).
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
  phone=$(sed -n 's/^administrator: phone \([^,]*\),.*/\1/p' "$log" | tr -d ' ' | sed 's/^+7//')
  password=$(sed -n 's/^administrator: .*, password \(.*\)$/\1/p' "$log")
  [ -n "$base" ] && [ -n "$phone" ] && [ -n "$password" ] || { cat "$log"; fail "local server"; }
  links="--server $base --directory $base --probe $origin/generate_204"
}

serve "$scratch/server.log"
task=$(curl -sf -X POST -H 'Content-Type: application/json' \
  -d '{"restaurantId":"r-abay","dishes":[{"name":"Плов"}]}' "$origin/_control/orders" |
  sed -n 's/.*"st-hot":"\([^"]*\)".*/\1/p')
[ -n "$task" ] || fail "seeding an order"

shot="$dir/windows-station.png"
rm -f "$shot"
cat >"$scratch/pair.txt" <<EOF
wait phoneField 60
type phoneField $phone
type passwordField $password
tap signInButton
wait bindOption-KDS_STATION:st-hot 60
tap bindOption-KDS_STATION:st-hot chosen
tap bindButton
wait stationScreen 60
wait task-$task 60
shot Z:$shot
quit
EOF
# shellcheck disable=SC2086
status=0
run "$scratch/pair.log" $links --report-frames --drive "Z:$scratch/pair.txt" || status=$?
[ $status -eq 0 ] || { cat "$scratch/pair.log"; fail "pairing (exit $status)"; }
grep -q "KDS: first frame bind" "$scratch/pair.log" || { cat "$scratch/pair.log"; fail "no bind screen"; }
grep -q "KDS: drive done" "$scratch/pair.log" || { cat "$scratch/pair.log"; fail "pairing"; }
[ -s "$shot" ] || fail "no screenshot"
echo "paired to the hot station, its order shown; screenshot $shot"

# The token lives in the DPAPI store of the Wine user, and nowhere in the settings (the registry).
"$wineserver" -w
key=$(printf deviceToken | od -An -tx1 | tr -d ' \n')
stored=$(find "$WINEPREFIX/drive_c/users" -path "*/AppData/Local/Vemba/kds/secure/k-$key.dpapi" | head -1)
[ -n "$stored" ] && [ -s "$stored" ] || fail "no device token in the DPAPI store"
grep -q 'Software\\\\Vemba\\\\kds' "$WINEPREFIX/user.reg" || fail "no settings in the registry"
if sed -n '/Software\\\\Vemba\\\\kds/,/^$/p' "$WINEPREFIX/user.reg" | grep -qi token; then
  fail "a token is in the settings"
fi
echo "device token in the DPAPI store ($(basename "$stored")), not in the settings"

# Restarted, it comes back bound: the token was read back from the store.
# shellcheck disable=SC2086
run "$scratch/restart.log" $links --report-frames --exit-on-frame station ||
  { cat "$scratch/restart.log"; fail "restart"; }
grep -q "KDS: first frame station" "$scratch/restart.log" && ! grep -q "KDS: first frame bind" "$scratch/restart.log" ||
  { cat "$scratch/restart.log"; fail "restart did not come back bound"; }
echo "restarted: back on the station screen without signing in"

echo "== a service by keys alone"
# The key map's default: F2 the next card, F3 a bump (the dish starts, then is ready and the card
# leaves: the empty queue shows), F4 undo (the card is back).
cat >"$scratch/keys.txt" <<EOF
wait task-$task 60
key F2
key F3
pause 2
key F3
wait queueEmpty 30
key F4
wait task-$task 30
quit
EOF
# shellcheck disable=SC2086
status=0
run "$scratch/keys.log" $links --drive "Z:$scratch/keys.txt" || status=$?
[ $status -eq 0 ] && grep -q "KDS: drive done" "$scratch/keys.log" || { cat "$scratch/keys.log"; fail "the service by keys (exit $status)"; }
echo "the card bumped twice by F3 left the station, F4 brought it back"

echo "== the log on disk and a support bundle"
# The runs above left their log under the Wine user's LOCALAPPDATA, without the password typed.
"$wineserver" -w
winlog=$(find "$WINEPREFIX/drive_c/users" -path "*/AppData/Local/Vemba/logs/kds.log" | head -1)
[ -n "$winlog" ] && grep -q "INFO KDS: first frame station" "$winlog" || fail "no log in LOCALAPPDATA\\Vemba\\logs"
! grep -qF "$password" "$winlog" || fail "the administrator's password is in the log"
status=0
run "$scratch/bundle.log" --support-bundle "Z:$scratch/bundle.zip" || status=$?
[ $status -eq 0 ] || { cat "$scratch/bundle.log"; fail "support bundle (exit $status)"; }
python3 - "$scratch/bundle.zip" "$base" "$password" <<'PY' || fail "the support bundle"
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
names = z.namelist()
assert "summary.txt" in names and "settings.txt" in names and "logs/kds.log" in names, names
summary = z.read("summary.txt").decode()
assert "Program: vemba_kds " in summary and "Server in use: " + sys.argv[2] in summary, summary
assert not any(sys.argv[3].encode() in z.read(n) for n in names), "the password is in the bundle"
PY
echo "log $(basename "$(dirname "$winlog")")\\kds.log written; support bundle made ($(wc -c <"$scratch/bundle.zip") bytes)"

echo "== the hardware path asked for"
# Under Wine the hardware path (Direct3D 11) builds no pipeline: the program says so once, keeps the
# software renderer as its setting and starts again with it at once; the station shows.
"$wine" reg add 'HKCU\Software\Vemba\kds' /v kds.renderer /t REG_SZ /d hardware /f >/dev/null 2>&1
status=0
# shellcheck disable=SC2086
(cd "$app" && env -u WINEQT_QUICK_BACKEND timeout 120 "$wine" ./vemba_kds.exe $links --report-frames \
  --exit-on-frame station) >"$scratch/hardware.log" 2>&1 || status=$?
# The copy started again writes to the same log; it leaves on the station's first frame.
"$wineserver" -w
[ $status -eq 0 ] || { cat "$scratch/hardware.log"; fail "the hardware path (exit $status)"; }
[ "$(grep -c "KDS: the hardware path cannot draw" "$scratch/hardware.log")" -eq 1 ] ||
  { cat "$scratch/hardware.log"; fail "no single line about the failing hardware path"; }
failures=$(grep -c "pipeline\|shader compilation" "$scratch/hardware.log" || true)
[ "$failures" -le 2 ] || { head -50 "$scratch/hardware.log"; fail "the graphics failure was written $failures times"; }
grep -q "KDS: first frame station" "$scratch/hardware.log" || { cat "$scratch/hardware.log"; fail "no station after the fallback"; }
"$wine" reg query 'HKCU\Software\Vemba\kds' /v kds.renderer 2>/dev/null | grep -q software ||
  fail "the software renderer is not kept in the settings"
echo "hardware path: one line, the software renderer kept in the settings, the station shown"

echo "== start to the first frame (not asserted)"
# Bound now, the program opens on its station (the launch view first only while the station has not
# loaded by the time the window is made).
for attempt in 1 2 3; do
  start=$(now_ms)
  # shellcheck disable=SC2086
  (cd "$app" && timeout 120 "$wine" ./vemba_kds.exe $links --report-frames --exit-on-frame station) \
    >"$scratch/launch.log" 2>&1 &
  launched=$!
  seen=""
  while [ -z "$seen" ] && kill -0 $launched 2>/dev/null; do
    grep -q "^KDS: first frame station" "$scratch/launch.log" && seen=$(now_ms)
    sleep 0.01
  done
  wait $launched || { cat "$scratch/launch.log"; fail "station screen"; }
  # Gone before the line was seen: its exit is the upper bound.
  [ -n "$seen" ] || ! grep -q "^KDS: first frame station" "$scratch/launch.log" || seen=$(now_ms)
  inside=$(sed -n 's/^KDS: first frame station at \([0-9]*\) ms.*/\1/p' "$scratch/launch.log")
  [ -n "$inside" ] && [ -n "$seen" ] || { cat "$scratch/launch.log"; fail "no station screen"; }
  first=$(sed -n 's/^KDS: first frame \([a-z]*\) at.*/\1/p' "$scratch/launch.log" | head -1)
  steps=$(tr -d '\r' <"$scratch/launch.log" | sed -n 's/^KDS: start \([a-z]*\) at \([0-9]*\) ms$/\1 \2/p' | tr '\n' ' ')
  echo "run $attempt: station's first frame $((seen - start)) ms after the start ($inside ms after the entry; first screen drawn: $first; steps: $steps)"
done
# The Linux program beside it: paired the same way (its protected store is a Secret Service of its
# own) and started bound, timed from its entry.
linux_home="$scratch/linux"
mkdir -p "$linux_home/config" "$linux_home/cache" "$linux_home/run"
chmod 700 "$linux_home/run"
sed "s|^shot .*||" "$scratch/pair.txt" >"$scratch/linux-pair.txt"
status=0
# shellcheck disable=SC2086
HOME="$linux_home" XDG_CONFIG_HOME="$linux_home/config" XDG_CACHE_HOME="$linux_home/cache" \
  XDG_RUNTIME_DIR="$linux_home/run" QT_QUICK_BACKEND=software timeout 120 dbus-run-session -- sh -c '
  printf pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  "$1" $2 --drive "$3" >"$4" 2>&1 && "$1" $2 --report-frames --exit-on-frame station >"$5" 2>&1
' sh "$root/build/host/vemba_kds" "$links" "$scratch/linux-pair.txt" "$scratch/linux-pair.log" \
  "$scratch/linux-launch.log" 2>"$scratch/linux-session.log" || status=$?
linux=$(sed -n 's/^KDS: first frame station at \([0-9]*\) ms.*/\1/p' "$scratch/linux-launch.log")
if [ $status -eq 0 ] && [ -n "$linux" ]; then
  echo "Linux: station's first frame $linux ms after the entry (Windows under Wine: $inside ms)"
else
  echo "Linux: no figure (exit $status)"
fi

echo "== one copy at a time"
printf 'wait stationScreen 60\npause 30\nquit\n' >"$scratch/hold.txt"
# shellcheck disable=SC2086
(cd "$app" && timeout 120 "$wine" ./vemba_kds.exe $links --drive "Z:$scratch/hold.txt") >"$scratch/first.log" 2>&1 &
first=$!
for _ in $(seq 600); do
  grep -q "KDS: drive pause" "$scratch/first.log" && break
  kill -0 $first 2>/dev/null || break
  sleep 0.1
done
grep -q "KDS: drive pause" "$scratch/first.log" || { cat "$scratch/first.log"; fail "first copy"; }
# What the display shows: the window is on screen once drawn (not left hidden).
sleep 1
import -window root "$dir/windows-screen.png"
spread=$(convert "$dir/windows-screen.png" -format '%[fx:standard_deviation]' info:)
awk -v s="$spread" 'BEGIN { exit !(s > 0.02) }' || fail "the screen shows no window (spread $spread)"
start=$(now_ms)
status=0
(cd "$app" && timeout 30 "$wine" ./vemba_kds.exe $links) >"$scratch/second.log" 2>&1 || status=$?
took=$(($(now_ms) - start))
grep -q "KDS: the program is running already" "$scratch/second.log" && [ $status -eq 0 ] ||
  { cat "$scratch/second.log"; fail "the second copy did not leave (exit $status)"; }
kill -0 $first 2>/dev/null || fail "the first copy ended"
echo "second copy left in $took ms; the first runs on"
status=0
wait $first || status=$?
[ $status -eq 0 ] || { cat "$scratch/first.log"; fail "first copy's exit $status"; }

# A copy started by the crash handler (its marker set) while the crashed one still holds the mutex
# waits for it to end, then runs.
printf 'wait stationScreen 60\npause 4\nquit\n' >"$scratch/ending.txt"
# shellcheck disable=SC2086
(cd "$app" && timeout 120 "$wine" ./vemba_kds.exe $links --drive "Z:$scratch/ending.txt") >"$scratch/ending.log" 2>&1 &
first=$!
for _ in $(seq 600); do
  grep -q "KDS: drive pause" "$scratch/ending.log" && break
  kill -0 $first 2>/dev/null || break
  sleep 0.1
done
grep -q "KDS: drive pause" "$scratch/ending.log" || { cat "$scratch/ending.log"; fail "copy to be replaced"; }
status=0
# shellcheck disable=SC2086
(cd "$app" && KDS_CRASH_RESTARTS=1 timeout 60 "$wine" ./vemba_kds.exe $links --report-frames --exit-on-frame station) \
  >"$scratch/fresh.log" 2>&1 || status=$?
kill -0 $first 2>/dev/null && fail "the fresh copy ran beside the first one"
grep -q "KDS: started again after a crash" "$scratch/fresh.log" && ! grep -q "crashed copy did not end" "$scratch/fresh.log" &&
  grep -q "KDS: first frame station" "$scratch/fresh.log" &&
  [ $status -eq 0 ] || { cat "$scratch/fresh.log"; fail "the copy started after a crash did not take over (exit $status)"; }
wait $first || true
echo "a copy started after a crash waited for the first one to end and took over"

echo "== placement for the monitor's DPI"
# Wine takes the DPI from the registry when a program starts. Without a window manager Wine's X
# window is the client area; the frame around it is (x - origin) wide at the sides and below.
printf 'wait stationScreen 60\npause 3\nquit\n' >"$scratch/placed.txt"
for dpi in 96 144; do
  "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d $dpi /f >/dev/null 2>&1
  "$wineserver" -w
  # shellcheck disable=SC2086
  (cd "$app" && timeout 120 "$wine" ./vemba_kds.exe $links --drive "Z:$scratch/placed.txt") >"$scratch/placed.log" 2>&1 &
  placed=$!
  for _ in $(seq 600); do
    grep -q "KDS: drive pause" "$scratch/placed.log" && break
    sleep 0.1
  done
  window=$(xdotool search --onlyvisible --name "Vemba" | head -1)
  [ -n "$window" ] || { cat "$scratch/placed.log"; fail "no window at $dpi dpi"; }
  geometry=$(xdotool getwindowgeometry --shell "$window")
  x=$(echo "$geometry" | sed -n 's/^X=//p'); y=$(echo "$geometry" | sed -n 's/^Y=//p')
  w=$(echo "$geometry" | sed -n 's/^WIDTH=//p'); h=$(echo "$geometry" | sed -n 's/^HEIGHT=//p')
  origin_px=$((10 * dpi / 96))
  side=$((x - origin_px)); top=$((y - origin_px))
  outer="$origin_px,$origin_px $((w + 2 * side))x$((h + top + side))"
  expected="$origin_px,$origin_px $((1280 * dpi / 96))x$((720 * dpi / 96))"
  [ "$outer" = "$expected" ] || fail "at $dpi dpi the window is at $outer, not $expected"
  echo "at $dpi dpi: window at $outer"
  wait $placed || { cat "$scratch/placed.log"; fail "the program at $dpi dpi did not end cleanly"; }
done
"$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
"$wineserver" -w

echo "== the branch edge server, pinned"
# A fresh Wine prefix (its own DPAPI keys and settings) paired to the server; the program runs on
# the station screen for a while, long enough to move to an announced edge server.
pair_and_run() {
  name=$1
  seconds=$2
  export WINEPREFIX="$scratch/prefix-$name"
  "$wine" wineboot --init >/dev/null 2>&1
  cat >"$scratch/$name.txt" <<EOF
wait phoneField 60
type phoneField $phone
type passwordField $password
tap signInButton
wait bindOption-KDS_STATION:st-hot 60
tap bindOption-KDS_STATION:st-hot chosen
tap bindButton
wait stationScreen 60
pause $seconds
quit
EOF
  status=0
  # shellcheck disable=SC2086
  # The program's own log apart from the server's ("$name.log"), so their lines never mix.
  run "$scratch/$name-program.log" $links --drive "Z:$scratch/$name.txt" || status=$?
  [ $status -eq 0 ] || { cat "$scratch/$name-program.log"; fail "$name: pairing (exit $status)"; }
  "$wineserver" -k 2>/dev/null || true
}
openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=localhost \
  -addext subjectAltName=DNS:localhost,IP:127.0.0.1 -days 2 \
  -keyout "$scratch/edge-key.pem" -out "$scratch/edge-cert.pem" 2>/dev/null
edge_tls="--edge-tls-cert $scratch/edge-cert.pem --edge-tls-key $scratch/edge-key.pem"

# The right pin: the server announces its own edge with the certificate's SHA-256.
# shellcheck disable=SC2086
serve "$scratch/edge-right.log" --log --edge-port 0 $edge_tls
pair_and_run edge-right 25
grep -q " edge GET /api/v1/kds/stations/st-hot/tasks 200" "$scratch/edge-right.log" ||
  { cat "$scratch/edge-right.log"; fail "the program did not move to the pinned edge server"; }
# The live channel follows the server: with it up over wss:// the program fetches every 10 s, without
# it every 5 s.
gap=$(grep " edge GET /api/v1/kds/stations/st-hot/tasks 200" "$scratch/edge-right.log" |
  awk '{ split($1, t, ":"); now = t[1] * 3600 + t[2] * 60 + t[3]; if (NR > 1) gap = now - last; last = now }
       END { printf "%.1f", gap }')
awk -v g="$gap" 'BEGIN { exit !(g >= 8) }' ||
  { cat "$scratch/edge-right.log"; fail "no live channel to the edge server (fetches $gap s apart)"; }
echo "right pin: the program moved to the edge server over HTTPS, its live channel over WSS (fetches $gap s apart)"

# A wrong pin: the edge (served by another local server) is announced with another fingerprint.
# shellcheck disable=SC2086
serve "$scratch/edge-only.log" --log --edge-port 0 $edge_tls
edge_url=$(sed -n 's/^branch edge server: \(https[^ ]*\) .*/\1/p' "$scratch/edge-only.log")
[ -n "$edge_url" ] || fail "no edge server"
serve "$scratch/edge-wrong.log" --log --edge-url "$edge_url" \
  --edge-fingerprint 0000000000000000000000000000000000000000000000000000000000000000
pair_and_run edge-wrong 15
if grep -q "^[0-9:.]* edge " "$scratch/edge-only.log"; then
  cat "$scratch/edge-only.log"
  fail "the program talked to an edge server whose certificate does not match the pin"
fi
grep -q "GET /api/v1/kds/stations/st-hot/tasks 200" "$scratch/edge-wrong.log" ||
  { cat "$scratch/edge-wrong.log"; fail "the program did not stay on the cloud server"; }
echo "wrong pin: the edge server refused, the program stayed on the cloud server"

echo "== the Windows program passed its tests"
