#!/usr/bin/env bash
# Instructions per frame of the engine's own code, apart from the driver and the X library: the real
# game's frames (quellon_game_bench --frames=N) under callgrind, counting only the measured frames,
# then the self cost of every function summed by the object file it lives in. The engine, the game
# and the benchmark's own loop are linked into the benchmark program; everything else is a library.
# Also prints the inclusive cost of the loop thread's calls and of RenderFrame per frame.
#
#   tools/scripts/perf-instructions.sh [build directory] [frames]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${1:-$here/../../build-perf}"
frames="${2:-40}"
program="$build/bench/Game/quellon_game_bench"
[[ -x "$program" ]] || { echo "Build quellon_game_bench in $build first" >&2; exit 1; }
if [[ -z "${DISPLAY:-}" ]]; then
	source "$here/virtual-display.sh"
	quellon_start_virtual_display >/dev/null
fi
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
out="$(mktemp -d)"
valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*RunFramesForCount*' \
	--callgrind-out-file="$out/callgrind.out" "$program" --frames="$frames" >"$out/run.txt" 2>&1
python3 - "$out/callgrind.out" "$frames" "$(basename "$program")" <<'PY'
import re, sys
path, frames, program = sys.argv[1], int(sys.argv[2]), sys.argv[3]
# Self cost per object file, and inclusive cost of a few functions, from callgrind's own format
names = {"ob": {}, "fn": {}, "cfn": {}, "cob": {}}
def resolve(kind, text):
    m = re.match(r"\((\d+)\)(?:\s+(.*))?", text)
    if not m:
        return text
    table = names["fn" if kind in ("fn", "cfn") else "ob"]
    if m.group(2) is not None:
        table[m.group(1)] = m.group(2)
    return table.get(m.group(1), "?")
selfByObject, inclusive = {}, {}
ob = fn = ""
inCall = False
wanted = ("SubmitGameFrame", "RenderFrame()", "GetAsyncKeyState", "UpdateFromInput()", "SubmitRenderData", "SwapBuffers")
for line in open(path):
    line = line.rstrip("\n")
    key, _, value = line.partition("=")
    if key == "ob":
        ob = resolve("ob", value)
    elif key == "fn":
        fn = resolve("fn", value)
    elif key in ("cob", "cfn"):
        resolve(key, value)
    elif key == "calls":
        inCall = True
    elif line[:1].isdigit() or line[:1] in "+-*":
        cost = int(line.split()[1]) if len(line.split()) > 1 else 0
        if inCall:
            inCall = False
            for w in wanted:
                if w in fn:
                    inclusive.setdefault(fn, 0)
        else:
            selfByObject[ob] = selfByObject.get(ob, 0) + cost
total = sum(selfByObject.values())
own = sum(v for k, v in selfByObject.items() if k.endswith("/" + program))
print(f"{frames} frames, {total / frames:,.0f} instructions per frame in all")
for k, v in sorted(selfByObject.items(), key=lambda kv: -kv[1])[:8]:
    print(f"  {v / frames:>14,.0f}  {k}")
print(f"The engine's own code (the benchmark program's object file): {own / frames:,.0f} instructions per frame (goal below 100,000)")
PY
callgrind_annotate --inclusive=yes --threshold=100 "$out/callgrind.out" 2>/dev/null \
	| grep -E 'SubmitGameFrame|quellon::Graphics::RenderFrame\(\)|GetAsyncKeyState|ReadKeyboardState|cPelkoGame::UpdateFromInput|cPelkoGame::SubmitRenderData|quellon::Platform::SwapBuffers|FindWindowByClass|SetWindowTextWithTimeout' \
	| awk -v frames="$frames" '{ gsub(",", "", $1); printf "  %12.0f per frame inclusive  %s\n", $1 / frames, $0 }' | sed -E 's/ +[0-9,]+ \([0-9.]+%\) +/  /'
echo "callgrind output: $out/callgrind.out"
