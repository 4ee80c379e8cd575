#!/usr/bin/env bash
# A session of random key presses on the real program under a sanitizer:
#
#   tools/scripts/sanitizer-session.sh asan|tsan [seconds, default 60]
#
# asan is AddressSanitizer + UndefinedBehaviorSanitizer (with LeakSanitizer at the end), built in
# build-asan; tsan is ThreadSanitizer, built in build-tsan (the build directories that ./test.sh
# uses, configured the same way). Builds the program and the soak driver there, starts the program
# on an Xvfb display of its own in a fresh directory, presses random keys of 1 2 3 J K L Space Enter
# Backspace E T at about 30 a second (tools/drivers/SoakDriver.cpp), then Escape. The program's
# standard error is kept in the working directory and searched for sanitizer reports. Fails unless
# the program ends by itself with exit code 0 and no report was found.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
kind=${1:-}
seconds=${2:-60}
case $kind in
  asan|tsan) build=$root/build-$kind ;;
  *) echo "Usage: $0 asan|tsan [seconds]" >&2; exit 2 ;;
esac

if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake --preset "$kind" >/dev/null
fi
cmake --build "$build" -j"${QUELLON_JOBS:-2}" --target quellon quellon_soak_driver >/dev/null

# The same options as ./test.sh: known leaks and races inside Mesa and Xlib are suppressed, and
# the first report ends the program
export LSAN_OPTIONS="suppressions=$root/tools/scripts/lsan.supp:print_suppressions=0"
export TSAN_OPTIONS="suppressions=$root/tools/scripts/tsan.supp:halt_on_error=1:second_deadlock_stack=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# A display of its own, so no other session's keys reach the program and ours reach no one else
unset DISPLAY
source "$root/tools/scripts/virtual-display.sh"
quellon_start_virtual_display

work=$(mktemp -d /tmp/quellon-$kind-session-XXXXXX)
ln -s "$root/data" "$work/data"
echo "== $kind session for $seconds s in $work on $DISPLAY"
status=0
"$build/bin/quellon-soak" "$build/bin/quellon" "$work" "$seconds" 2>"$work/stderr.txt" || status=$?

reports=$(grep -c -E 'ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:|WARNING: ThreadSanitizer' "$work/stderr.txt" || true)
if [[ -s $work/stderr.txt ]]; then
  echo "== standard error"
  cat "$work/stderr.txt"
fi
echo "== last log lines"
tail -n 5 "$work/quellon.log" || true
echo "== $kind session: exit code $status, sanitizer reports $reports (standard error kept in $work/stderr.txt)"
if [[ $status -ne 0 || $reports -ne 0 ]]; then
  exit 1
fi
