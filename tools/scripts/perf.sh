#!/usr/bin/env bash
# Every whole-program performance figure, each against its baseline in the same run: builds the
# benchmarks in a Release tree of their own, then runs
#   1. quellon_game_bench: the game's frames against the bare loop (frame rates and ratio), the start-up
#      steps one by one, and the heap allocations over a session of presses;
#   2. quellon_latency_bench: key down to the first presented frame that shows the press, on the real
#      game's Run with keys pressed through XTEST, at 60 frames a second and unpaced, beside a bare
#      one-thread program;
#   3. quellon_startup_bench: start-up to the first presented frame and Escape to exit, against the
#      bare program;
#   4. quellon_replay_all_bench: replay-all over a folder of generated ten-minute sessions, a million
#      key events in all: its time and peak memory;
#   5. perf-instructions.sh: the engine's own instructions per frame under callgrind.
# QUELLON_PERF_PAIRS, QUELLON_PERF_SESSION_FRAMES, QUELLON_PERF_PRESSES, QUELLON_PERF_ROUNDS, QUELLON_PERF_STEP_RUNS and
# QUELLON_PERF_CALLGRIND_FRAMES change how long each runs.
# Needs an X display; starts Xvfb with Mesa's software renderer when there is none.
#
#   tools/scripts/perf.sh [build directory]   (default: build-perf)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build-perf}"
(cd "$root" && cmake --preset perf -B "$build" >/dev/null)
cmake --build "$build" -j2 --target quellon_game_bench quellon_latency_bench quellon_startup_bench quellon_replay_all_bench quellon quellon_bare_program
if [[ -z "${DISPLAY:-}" ]]; then
	source "$here/virtual-display.sh"
	quellon_start_virtual_display >/dev/null
fi
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
echo "== Load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "== Frames, start-up steps and allocations"
"$build/bench/Game/quellon_game_bench" --pairs="${QUELLON_PERF_PAIRS:-8}" --session-frames="${QUELLON_PERF_SESSION_FRAMES:-10000}"
echo "== Input latency"
"$build/bench/Game/quellon_latency_bench" "${QUELLON_PERF_PRESSES:-40}"
echo "== Start-up and shutdown"
"$build/bench/Game/quellon_startup_bench" "${QUELLON_PERF_ROUNDS:-15}"
echo "== The designer's loop: replay-all of ten-minute sessions"
"$build/bench/Game/quellon_replay_all_bench"
echo "== Start-up steps, medians of ${QUELLON_PERF_STEP_RUNS:-7} fresh processes"
for _ in $(seq "${QUELLON_PERF_STEP_RUNS:-7}"); do
	"$build/bench/Game/quellon_game_bench" --frames=1 | grep '^Start-up steps'
done | python3 -c '
import re, statistics, sys
steps = {}
for line in sys.stdin:
    for name, ms in re.findall(r"(?:Start-up steps: |, )([^,]+?) ([0-9.]+) ms", line):
        steps.setdefault(name, []).append(float(ms))
medians = {name: statistics.median(values) for name, values in steps.items()}
total = sum(medians.values())
for name, ms in medians.items():
    print(f"  {name}: {ms:.2f} ms ({100 * ms / total:.1f}% of these steps, {total:.1f} ms)")
'
echo "== Instructions per frame"
"$here/perf-instructions.sh" "$build" "${QUELLON_PERF_CALLGRIND_FRAMES:-40}"
echo "== Load average: $(cut -d' ' -f1-3 /proc/loadavg)"
