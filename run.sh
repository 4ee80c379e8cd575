#!/usr/bin/env bash
# Installs what is missing, builds, and starts the demo on the user's display from the repository
# root (it reads data/ and settings.ini from, and writes quellon.log to, its working directory).
# Without a usable display it plays a short scripted session on a virtual one instead, saves
# screenshots under screenshots/ and prints the log (tools/scripts/demo.sh).
# ./run.sh --web builds the program for the browser and serves its page on 127.0.0.1 (docs/web.md).
set -euo pipefail
cd "$(dirname "$0")"
jobs=${QUELLON_JOBS:-2}
build=${QUELLON_BUILD_DIR:-build}

if [[ ${1:-} == --web ]]; then
  tools/scripts/install-dependencies.sh --web
  echo "== build for the web"
  cmake --preset web >/dev/null
  cmake --build build-web -j"$jobs" --target quellon
  echo "== serving the page; open the address below in a browser (Ctrl-C ends the server)"
  exec python3 web/serve.py build-web/bin "${QUELLON_WEB_PORT:-8000}"
fi

tools/scripts/install-dependencies.sh

echo "== build"
# The build type of test.sh, so that running both never rebuilds everything (CMakePresets.json)
cmake --preset release -B "$build" >/dev/null
if [[ -n ${DISPLAY:-} ]] && xdpyinfo >/dev/null 2>&1; then
  cmake --build "$build" -j"$jobs" --target quellon
  echo "== run"
  exec "$build/bin/quellon" "$@"
fi

echo "== no usable display (DISPLAY is ${DISPLAY:-unset}): the scripted demo on a virtual display"
cmake --build "$build" -j"$jobs" --target quellon quellon_demo_driver
unset DISPLAY
exec tools/scripts/demo.sh "$build"
