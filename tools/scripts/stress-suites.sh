#!/usr/bin/env bash
# Runs a chosen set of ctest cases again and again in a build, beside busy CPU hogs, and prints how
# often each case failed: the check that an end-to-end case holds on a loaded machine. See
# docs/testing.md.
#
#   tools/scripts/stress-suites.sh [-L label | -R regex] [-x label] [-n runs] [-b build dir] [-k hogs] [-j jobs] [-w]
#
#   -L label     the cases of a ctest label (end-to-end unless -R is given)
#   -R regex     the cases whose names match (instead of a label)
#   -x label     leaves out the cases of a label (no-sanitizer in a sanitizer build, as ./test.sh does)
#   -n runs      how many times the whole set runs (5)
#   -b dir       the build directory (build); it must be built
#   -k hogs      busy processes that spin beside the runs, each taking a core when it can (1)
#   -j jobs      ctest's parallel jobs (2)
#   -w           the Windows program under Wine: the x86_64 build's programs and Wine prefix, as
#                ./test.sh runs them (the cases then run one at a time unless -j says otherwise)
#
# Each run's whole output is kept in <build dir>/stress/<start time>-<process id>/run-<n>.txt. The
# exit status is 1 when any case failed in any run.
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$PWD

label=end-to-end
regex=
excluded=
runs=5
build=build
hogs=1
jobs=2
isWine=false
isJobsGiven=false
usage() {
  sed -n '6,17p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}
while getopts "L:R:x:n:b:k:j:wh" option; do
  case $option in
    L) label=$OPTARG ;;
    R) regex=$OPTARG; label= ;;
    x) excluded=$OPTARG ;;
    n) runs=$OPTARG ;;
    b) build=$OPTARG ;;
    k) hogs=$OPTARG ;;
    j) jobs=$OPTARG; isJobsGiven=true ;;
    w) isWine=true ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[[ $# -eq 0 ]] || usage
for number in "$runs" "$hogs" "$jobs"; do
  [[ $number =~ ^[0-9]+$ ]] || usage
done
[[ -f $build/CTestTestfile.cmake ]] || { echo "$build is not a configured build directory" >&2; exit 2; }

source tools/scripts/virtual-display.sh
quellon_start_virtual_display || exit 2

# The sanitizer options of ./test.sh
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tools/scripts/lsan.supp:print_suppressions=0}
export TSAN_OPTIONS=${TSAN_OPTIONS:-suppressions=$root/tools/scripts/tsan.supp:halt_on_error=1:second_deadlock_stack=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

hogIds=()
cleanUp() {
  local id
  for id in "${hogIds[@]}"; do
    kill "$id" 2>/dev/null
  done
  if $isWine; then
    wineserver -k 2>/dev/null
  fi
  kill "${QUELLON_XVFB_PID:-}" 2>/dev/null
  return 0
}
trap cleanUp EXIT
trap 'exit 130' INT TERM

if $isWine; then
  export WINEPREFIX=$root/build-wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  export QUELLON_WINE_PROGRAMS=${QUELLON_WINE_PROGRAMS:-$root/build-windows-x86_64/bin}
  [[ -f $WINEPREFIX/system.reg ]] || { echo "no Wine prefix in $WINEPREFIX: ./test.sh makes it" >&2; exit 2; }
  # One Wine session for all the runs, started here (see test.sh)
  wineserver -p30 2>/dev/null
  "$root/tools/scripts/wine-run.sh" wineboot </dev/null >/dev/null 2>&1
  $isJobsGiven || jobs=1
fi

for ((i = 0; i < hogs; ++i)); do
  (while :; do :; done) &
  hogIds+=($!)
done

selection=(-L "$label")
[[ -n $regex ]] && selection=(-R "$regex")
[[ -n $excluded ]] && selection+=(-LE "$excluded")
outputs=$build/stress/$(date +%Y%m%d-%H%M%S)-$$
mkdir -p "$outputs"
declare -A failures
names=()
failedRuns=0
echo "== ${selection[*]} in $build: $runs runs at -j$jobs beside $hogs busy hog(s); $(nproc) cores; load average $(cut -d' ' -f1-3 /proc/loadavg)"
for ((run = 1; run <= runs; ++run)); do
  output=$outputs/run-$run.txt
  start=$SECONDS
  ctest --test-dir "$build" "${selection[@]}" -j"$jobs" --output-on-failure --no-tests=error >"$output" 2>&1
  status=$?
  summary=$(grep -E '^[0-9]+% tests passed' "$output" | tail -1)
  echo "run $run: ${summary:-no summary (ctest status $status)}, $((SECONDS - start)) s, load average $(cut -d' ' -f1-3 /proc/loadavg)"
  [[ $status -eq 0 ]] || ((++failedRuns))
  # ctest lists the failed cases after "The following tests FAILED:" as "<number> - <name> (<why>)"
  while read -r name; do
    [[ -n $name ]] || continue
    [[ -v failures[$name] ]] || names+=("$name")
    failures[$name]=$((${failures[$name]:-0} + 1))
    echo "  failed: $name"
  done < <(sed -n '/^The following tests FAILED:/,$p' "$output" | sed -n 's/^[[:space:]]*[0-9]\+ - \(.*\) (.*)$/\1/p')
done

echo "== failures per case over $runs runs"
if [[ ${#names[@]} -eq 0 ]]; then
  echo "none: every case passed in every run"
else
  for name in "${names[@]}"; do
    echo "${failures[$name]}/$runs  $name"
  done
fi
echo "runs with a failure: $failedRuns of $runs (the runs' output: $outputs/run-*.txt)"
[[ $failedRuns -eq 0 ]]
