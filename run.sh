#!/usr/bin/env bash
# Installs what is missing, builds, and starts the demo on the user's display from the repository
# root (it reads data/ and settings.ini from, and writes quellon.log to, its working directory).
set -euo pipefail
cd "$(dirname "$0")"
jobs=${QUELLON_JOBS:-2}

tools/scripts/install-dependencies.sh

echo "== build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs" --target quellon

echo "== run"
exec build/bin/quellon "$@"
