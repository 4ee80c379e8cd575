#!/usr/bin/env bash
# Every whole-program performance figure, each against its baseline in the same run: builds the
# benchmarks in a Release tree of their own, then runs
#   1. quellon_game_bench: the game's frames against the bare loop (frame rates and ratio), the start-up
#      steps one by one, and the heap allocations over a session of presses;
#   2. quellon_startup_bench: start-up to the first presented frame and Escape to exit, against the
#      bare program;
#   3. perf-instructions.sh: the engine's own instructions per frame under callgrind.
# Needs an X display; starts Xvfb with Mesa's software renderer when there is none.
#
#   tools/scripts/perf.sh [build directory]   (default: build-perf)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build-perf}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUELLON_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target quellon_game_bench quellon_startup_bench quellon quellon_bare_program
if [[ -z "${DISPLAY:-}" ]]; then
	source "$here/virtual-display.sh"
	quellon_start_virtual_display >/dev/null
fi
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
echo "== Frames, start-up steps and allocations"
"$build/bench/Game/quellon_game_bench" --session-frames="${QUELLON_PERF_SESSION_FRAMES:-10000}"
echo "== Start-up and shutdown"
"$build/bench/Game/quellon_startup_bench" "${QUELLON_PERF_ROUNDS:-7}"
echo "== Instructions per frame"
"$here/perf-instructions.sh" "$build" "${QUELLON_PERF_CALLGRIND_FRAMES:-40}"
