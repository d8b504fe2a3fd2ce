#!/bin/sh
# run-isolated.sh plain|keyring <test executable> [args...]
# Gives the test its own HOME and XDG folders so runs never share settings or caches; in keyring
# mode it also starts a private D-Bus session with an unlocked gnome-keyring Secret Service.
set -eu
mode=$1; shift
tmp=$(mktemp -d "${TMPDIR:-/tmp}/kds-test.XXXXXX")
trap 'rm -rf "$tmp"' EXIT INT TERM
mkdir -p "$tmp/home" "$tmp/cache" "$tmp/config" "$tmp/data" "$tmp/runtime"
chmod 700 "$tmp/runtime"
export HOME="$tmp/home" XDG_CACHE_HOME="$tmp/cache" XDG_CONFIG_HOME="$tmp/config" \
       XDG_DATA_HOME="$tmp/data" XDG_RUNTIME_DIR="$tmp/runtime"
# The updates folder of the program (LOCALAPPDATA on Windows) is the run's own as well.
mkdir -p "$tmp/localappdata"
export LOCALAPPDATA="$tmp/localappdata"
# No sound of the machine's: a desktop's PulseAudio server is never looked for or started.
printf 'autospawn = no\n' >"$tmp/pulse-client.conf"
export PULSE_CLIENTCONFIG="$tmp/pulse-client.conf" PULSE_SERVER="unix:$tmp/runtime/no-pulse"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
if [ "$mode" = keyring ]; then
  dbus-run-session -- sh -c '
    printf kds-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
    exec "$@"' sh "$@"
  exit $?
fi
"$@"
