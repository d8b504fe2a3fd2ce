#!/bin/sh
# with-speech.sh plain|keyring <test executable> [args...]
# Runs a test as run-isolated.sh does, with a private speech-dispatcher of its own: a copy of the
# system configuration with ALSA output, and ALSA's default device writing WAV files into
# $KDS_SPEECH_CAPTURE instead of playing them, so the test can check what was really said on a
# machine without a sound card (speech-dispatcher's default PulseAudio output hangs there).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${KDS_SPEECH_SESSION:-}" ]; then
  mode=$1; shift
  exec "$here/../run-isolated.sh" "$mode" env KDS_SPEECH_SESSION=1 "$here/with-speech.sh" "$@"
fi

for tool in speech-dispatcher /usr/lib/speech-dispatcher-modules/sd_espeak-ng; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "with-speech.sh: $tool is missing (scripts/setup.sh installs the speech packages)" >&2
    exit 1
  fi
done

# espeak-ng with the voices the tests speak only: speech-dispatcher's client library parses its
# list of voices slowly, and the full list (every language with every voice variant, some 9000
# lines) takes seconds to read, minutes under the sanitizers.
data=$(ls -d /usr/lib/*/espeak-ng-data /usr/share/espeak-ng-data 2>/dev/null | head -n 1)
if [ -z "$data" ]; then
  echo "with-speech.sh: espeak-ng's data is missing" >&2
  exit 1
fi
export ESPEAK_DATA_PATH="$HOME/espeak"
mine="$ESPEAK_DATA_PATH/espeak-ng-data"
mkdir -p "$mine/lang/zle" "$mine/lang/trk" "$mine/lang/gmw"
for entry in "$data"/*; do
  case "${entry##*/}" in
    lang | voices) ;;
    *) ln -s "$entry" "$mine/${entry##*/}" ;;
  esac
done
ln -s "$data/lang/zle/ru" "$mine/lang/zle/ru"
ln -s "$data/lang/trk/kk" "$mine/lang/trk/kk"
ln -s "$data/lang/gmw/en" "$mine/lang/gmw/en"

export KDS_SPEECH_CAPTURE="$HOME/speech-capture"
config="$XDG_CONFIG_HOME/speech-dispatcher"
mkdir -p "$KDS_SPEECH_CAPTURE" "$config"
cp /etc/speech-dispatcher/speechd.conf "$config/speechd.conf"
printf '\nAudioOutputMethod "alsa"\nDefaultModule espeak-ng\n' >>"$config/speechd.conf"
# A plain file device: ALSA adds a number to the name when it opens the device again.
cat >"$HOME/.asoundrc" <<ASOUND
pcm.!default {
  type file
  slave.pcm "null"
  file "$KDS_SPEECH_CAPTURE/speech"
  format "wav"
  truncate false
}
ASOUND

# Nothing of the machine's own sound set-up reaches the server or the test: no PulseAudio server is
# looked for or started (ALSA's PulseAudio hook, which comes with desktop audio, would send the
# default device there when it finds one).
printf 'autospawn = no\n' >"$HOME/pulse-client.conf"
export PULSE_CLIENTCONFIG="$HOME/pulse-client.conf" PULSE_SERVER="unix:$XDG_RUNTIME_DIR/no-pulse"

socket="$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock"
speech-dispatcher --run-single --timeout 0 --log-level 3 >"$HOME/speechd.out" 2>&1 &
server=$!
stop_server() {
  kill "$server" 2>/dev/null || return 0
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    kill -0 "$server" 2>/dev/null || return 0
    sleep 0.2
  done
  kill -9 "$server" 2>/dev/null || true
}
trap stop_server EXIT INT TERM

tries=0
until [ -S "$socket" ]; do
  tries=$((tries + 1))
  if [ "$tries" -gt 100 ] || ! kill -0 "$server" 2>/dev/null; then
    echo "with-speech.sh: speech-dispatcher did not start" >&2
    cat "$HOME/speechd.out" >&2
    exit 1
  fi
  sleep 0.1
done

# The test's speech client talks to this server whatever the environment it came with says.
export SPEECHD_ADDRESS="unix_socket:$socket"

rc=0
"$@" || rc=$?
if [ "$rc" -ne 0 ]; then
  log="$XDG_RUNTIME_DIR/speech-dispatcher/log/speech-dispatcher.log"
  [ -f "$log" ] && { echo "== speech-dispatcher log (end)" >&2; tail -n 40 "$log" >&2; }
fi
exit "$rc"
