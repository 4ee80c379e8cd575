#!/usr/bin/env bash
# Soak test: tools/scripts/soak.sh [seconds, default 600]
# Builds the program and the soak driver in build-soak when needed, starts the real program on an
# Xvfb display of its own (Mesa's software renderer) in a fresh working directory, presses random
# keys of the game (1 2 3 J K L Space Enter Backspace E T; Escape only at the end) at about 30 a
# second for the given time, and prints once a minute the program's resident memory, its log's
# size and growth and its CPU time. Then it presses Escape and prints the exit code, the time to
# exit and the last log lines. Fails unless the program ends by itself with exit code 0.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
seconds=${1:-600}
build=$root/build-soak
if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake --preset soak >/dev/null
fi
cmake --build "$build" -j"${QUELLON_JOBS:-2}" --target quellon quellon_soak_driver >/dev/null

# A display of its own, so no other session's keys reach the program and ours reach no one else
unset DISPLAY
source "$root/tools/scripts/virtual-display.sh"
quellon_start_virtual_display

work=$(mktemp -d /tmp/quellon-soak-XXXXXX)
ln -s "$root/data" "$work/data"
echo "== soak for $seconds s in $work on $DISPLAY"
status=0
"$build/bin/quellon-soak" "$build/bin/quellon" "$work" "$seconds" || status=$?
echo "== last log lines"
tail -n 12 "$work/quellon.log" || true
echo "== soak ended with exit code $status (log kept in $work/quellon.log)"
exit $status
