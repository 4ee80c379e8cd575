#!/usr/bin/env bash
# Plays a short scripted session of the demo on a virtual display (Xvfb with Mesa's software
# renderer), for a machine without a screen: a few presses in each mode and in both run modes,
# narrated step by step, with a screenshot after each step under screenshots/, then the log.
#
#     tools/scripts/demo.sh [build directory]     (default: build; needs bin/quellon and bin/quellon-demo)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
for program in "$build/bin/quellon" "$build/bin/quellon-demo"; do
  if [[ ! -x $program ]]; then
    echo "$program is missing; build the targets quellon and quellon_demo_driver first" >&2
    exit 2
  fi
done

# shellcheck source=virtual-display.sh
source tools/scripts/virtual-display.sh
quellon_start_virtual_display
echo "Playing the demo on the virtual display $DISPLAY"

# The program runs from the repository root, as it does on a real display: it reads data/ and
# settings.ini there and writes quellon.log there
rm -rf screenshots
status=0
"$build/bin/quellon-demo" "$build/bin/quellon" "$PWD" screenshots || status=$?

echo
echo "== quellon.log"
cat quellon.log 2>/dev/null || echo "(no log was written)"
echo
if ((status == 0)); then
  echo "The screenshots are in screenshots/ (one after each step of the session)."
else
  echo "The demo session ended with status $status" >&2
fi
exit "$status"
