#!/bin/sh
# Sets everything up and runs the kitchen display against the local server with its demo branch.
# Installs missing Debian packages, builds, starts vemba_devserver on 127.0.0.1:3000 and then the
# program, which finds it at its default address. The protected store needs a Secret Service: when
# no D-Bus session is running, a private one with an unlocked keyring is started for this run.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" dev
bin="$root/build"

run() {
  # The local server prints where it listens and the administrator's phone and password: sign in
  # with them on the bind screen, pick the branch and a station.
  "$bin/devserver/vemba_devserver" --port 3000 --orders-per-minute "${KDS_DEMO_ORDERS_PER_MINUTE:-2}" &
  server=$!
  trap 'kill $server 2>/dev/null' EXIT INT TERM
  sleep 1
  if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
  fi
  "$bin/host/vemba_kds" --server http://localhost:3000/api/v1 \
    --directory http://127.0.0.1:3000/api/v1 --probe http://127.0.0.1:3000/generate_204 "$@"
}

if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  exec dbus-run-session -- sh -c 'printf demo | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; exec "$0" "$@"' "$0" "$@"
fi
run "$@"
