#!/usr/bin/env bash
# The web build's cases: builds the program for the page (cmake --preset web) and the designer's
# tool of the normal build (the replays the page's sessions are checked against), serves the page
# on 127.0.0.1 with the two headers, and drives it in Debian's chromium through playwright-core
# (web/tests/web-tests.js), which prints "N passed, M failed".
# Usage: web-tests.sh [normal build folder]    (build by default)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
jobs=${QUELLON_JOBS:-2}
normal=${1:-build}

tools/scripts/install-dependencies.sh --web
cmake --preset web >/dev/null
cmake --build build-web -j"$jobs" --target quellon
if [[ ! -x $normal/bin/quellon-inputbuffer ]]; then
  cmake --preset normal -B "$normal" >/dev/null
  cmake --build "$normal" -j"$jobs" --target quellon-inputbuffer
fi

output=$(mktemp -d)
python3 web/serve.py build-web/bin 0 >"$output/address" 2>"$output/server-errors" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$output"' EXIT
for _ in $(seq 1 100); do
  [[ -s $output/address ]] && break
  sleep 0.1
done
address=$(head -n 1 "$output/address")
if [[ -z $address ]]; then
  echo "The page's server didn't start: $(cat "$output/server-errors")" >&2
  exit 1
fi
tool=$(cd "$normal" && pwd)/bin/quellon-inputbuffer
node web/tests/web-tests.js "$address" "$tool" "$output/sessions"
