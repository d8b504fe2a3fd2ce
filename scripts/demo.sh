#!/bin/sh
# Sets everything up and runs the kitchen display against the local server with its demo branch.
# Installs missing Debian packages and builds, once (nothing is rebuilt when the build is current). Uses the local
# server when one already answers on 127.0.0.1:3000, else starts vemba_devserver there (it keeps its network in the
# user's data folder, so devices bound and taps made in an earlier run are still there) and stops it at the end.
# Then starts the program, which finds the server at its default address. The protected store needs a Secret
# Service: when no D-Bus session is running, a private one with an unlocked keyring is started for this run.
# The program reads its release manifest from the local server; KDS_DEMO_RELEASE=newer makes a server started
# here offer a newer release, sent slowly enough to watch.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
bin="$root/build"
port=3000

if [ -z "${KDS_DEMO_BUILT:-}" ]; then
  "$root/scripts/setup.sh"
  "$root/scripts/build.sh" dev
  export KDS_DEMO_BUILT=1
fi

# Who answers on the port: "ours" (a vemba_devserver: it names itself in every reply), "other" or "none".
answering() {
  rc=0
  headers=$(curl -s -o /dev/null -D - --max-time 2 "http://127.0.0.1:$port/generate_204") || rc=$?
  if [ "$rc" -eq 7 ]; then
    echo none
  elif printf '%s\n' "$headers" | grep -qi '^server: vemba_devserver'; then
    echo ours
  else
    echo other
  fi
}

run() {
  server=""
  case $(answering) in
    ours)
      echo "demo: vemba_devserver already answers on 127.0.0.1:$port; using it (its administrator's phone and" \
           "password are where it was started)"
      ;;
    other)
      echo "demo: something other than vemba_devserver answers on 127.0.0.1:$port; stop it first" >&2
      exit 1
      ;;
    none)
      # The local server prints where it listens and the administrator's phone and password: sign in with them
      # on the bind screen, pick the branch and a station.
      release=""
      if [ "${KDS_DEMO_RELEASE:-}" = newer ]; then
        release="--release-newer --release-rate 65536"
      fi
      # shellcheck disable=SC2086
      "$bin/devserver/vemba_devserver" --port "$port" --orders-per-minute "${KDS_DEMO_ORDERS_PER_MINUTE:-2}" $release &
      server=$!
      trap 'kill $server 2>/dev/null' EXIT INT TERM
      tries=0
      until [ "$(answering)" = ours ]; do
        if ! kill -0 "$server" 2>/dev/null; then
          wait "$server" || true
          echo "demo: vemba_devserver did not start" >&2
          exit 1
        fi
        tries=$((tries + 1))
        if [ "$tries" -gt 100 ]; then
          echo "demo: vemba_devserver does not answer on 127.0.0.1:$port" >&2
          exit 1
        fi
        sleep 0.1
      done
      ;;
  esac
  if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
  fi
  "$bin/host/vemba_kds" --server "http://localhost:$port/api/v1" \
    --directory "http://127.0.0.1:$port/api/v1" --probe "http://127.0.0.1:$port/generate_204" \
    --manifest "http://127.0.0.1:$port/manifest.json" "$@"
}

if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  exec dbus-run-session -- sh -c 'printf demo | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; exec "$0" "$@"' "$0" "$@"
fi
run "$@"
