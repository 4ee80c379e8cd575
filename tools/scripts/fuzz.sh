#!/usr/bin/env bash
# Runs one fuzz target for a given time: tools/scripts/fuzz.sh <mesh|inputbuffer|settings|session|model> [seconds, default 600]
# Builds the fuzzers with clang in build-fuzz when needed. The run starts from the target's seed
# corpus in fuzz/corpus/<target> and keeps what it finds in build-fuzz/fuzz/corpus-<target>;
# a crashing, leaking or hanging input is written to build-fuzz/fuzz/findings-<target>/ and the
# script fails. At the end it prints the executions, the coverage and the CPU time used.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
target=${1:?usage: fuzz.sh <mesh|inputbuffer|settings|session|model> [seconds]}
seconds=${2:-600}
case $target in
  mesh|inputbuffer|settings|session|model) ;;
  *) echo "Unknown fuzz target '$target' (mesh, inputbuffer, settings, session or model)" >&2; exit 2 ;;
esac
build=$root/build-fuzz
if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake --preset fuzz >/dev/null
fi
cmake --build "$build" -j"${QUELLON_JOBS:-2}" --target "quellon_fuzz_$target" >/dev/null

corpus=$build/fuzz/corpus-$target
findings=$build/fuzz/findings-$target
mkdir -p "$corpus" "$findings"
options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536
  -print_final_stats=1 -artifact_prefix="$findings/")
seeds=("$root/fuzz/corpus/$target")
if [[ $target == model ]]; then
  options+=(-dict="$root/fuzz/model.dict")
  # Beside the generated seeds, the glTF 2.0 and OBJ models that Debian ships for the model library
  # (those that fit -max_len; a glTF's own buffers are not beside it, so those seeds stop early)
  shipped=$build/fuzz/seeds-model-shipped
  rm -rf "$shipped"
  mkdir -p "$shipped"
  if [[ -d /usr/share/assimp/models ]]; then
    find /usr/share/assimp/models/glTF2 /usr/share/assimp/models/OBJ -type f \( -iname '*.gltf' -o -iname '*.glb' -o -iname '*.obj' \) \
      -size -65536c -exec cp -t "$shipped" --backup=numbered {} + 2>/dev/null || true
  fi
  seeds+=("$shipped")
fi
if [[ $target == settings ]]; then
  options+=(-dict="$root/fuzz/settings.dict" -max_len=4096)
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tools/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
log=$build/fuzz/fuzz-$target.log
start=$(date +%s)
status=0
# CPU time through GNU time when it is installed
timer=()
if [[ -x /usr/bin/time ]]; then
  timer=(/usr/bin/time -f "cpu seconds: %U user + %S system, peak memory %M KiB")
fi
# New inputs go to the first corpus folder; the seeds are read but never changed
"${timer[@]}" "$build/fuzz/quellon_fuzz_$target" "${options[@]}" "$corpus" "${seeds[@]}" >"$log" 2>&1 || status=$?
end=$(date +%s)
echo "== $target: $((end - start)) s wall, exit $status"
grep -E '^(#[0-9]+.*DONE|stat::|Done )|cpu seconds|^==[0-9]+==ERROR|^SUMMARY|Test unit written' "$log" || true
grep -E '^#[0-9]+' "$log" | tail -1
echo "corpus: $(ls "$corpus" | wc -l) inputs in $corpus; full output in $log"
exit $status
