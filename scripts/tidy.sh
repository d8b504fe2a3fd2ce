#!/bin/sh
# tidy.sh: runs clang-tidy's checks of .clang-tidy over the project's own code that uses coroutines
# (app/ and kit/), with the dev build's compile commands. Exit code 0 only when nothing was found.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" dev >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/kds-tidy.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
# clang does not know GCC's -fcoroutines (C++20 has coroutines without it), nor the compiler cache.
python3 - "$root/build/compile_commands.json" "$work/compile_commands.json" <<'PY'
import json, sys
entries = json.load(open(sys.argv[1]))
for e in entries:
    e["command"] = " ".join(a for a in e["command"].split(" ") if a not in ("-fcoroutines", "ccache", "/usr/bin/ccache"))
json.dump(entries, open(sys.argv[2], "w"))
PY
files=$(cd "$root" && grep -rl --include='*.cpp' 'QCoro::Task' app kit | sed "s|^|$root/|")
# shellcheck disable=SC2086
run-clang-tidy-19 -quiet -p "$work" -j "${KDS_JOBS:-$(nproc)}" -clang-tidy-binary clang-tidy-19 $files >"$work/tidy.log" 2>&1 || true
if grep -E 'warning:|error:' "$work/tidy.log" | grep -v 'warnings generated' | sort -u | grep .; then
  echo "clang-tidy found the problems above"
  exit 1
fi
echo "clang-tidy: clean"
