#!/usr/bin/env bash
# Installs what is missing, builds, and runs every suite: the normal build, then the suites under
# AddressSanitizer + UndefinedBehaviorSanitizer, then the thread suites under ThreadSanitizer, then
# each fuzz target briefly over its seed corpus (clang's libFuzzer), then the Windows program built
# with MinGW-w64 for i686 and x86_64, and its zip, then the headless parts built for 32-bit x86 Linux,
# whose suites and session replays run under qemu-i386. The normal build's suites include the Debian
# package made from it (tests/Install).
# ./test.sh --quick: the normal build and its suites only, for the edit loop.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
jobs=${QUELLON_JOBS:-2}
quick=false
case ${1:-} in
  "") ;;
  --quick) quick=true ;;
  *) echo "usage: ./test.sh [--quick]" >&2; exit 2 ;;
esac

tools/scripts/install-dependencies.sh
source tools/scripts/virtual-display.sh
quellon_start_virtual_display

export LSAN_OPTIONS="suppressions=$root/tools/scripts/lsan.supp:print_suppressions=0"
export TSAN_OPTIONS="suppressions=$root/tools/scripts/tsan.supp:halt_on_error=1:second_deadlock_stack=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

run_suites() {
  local dir=$1; shift
  ctest --test-dir "$dir" -j"$jobs" --output-on-failure --no-tests=error "$@"
}

echo "== build (Release: -O3, where GCC warns most; run.sh configures build the same way)"
cmake --preset normal >/dev/null
cmake --build build -j"$jobs"
echo "== tests"
run_suites build
if $quick; then
  echo "== --quick: the normal build's suites passed; ./test.sh without it runs everything"
  exit 0
fi

echo "== tests under AddressSanitizer + UndefinedBehaviorSanitizer"
cmake --preset asan >/dev/null
cmake --build build-asan -j"$jobs"
run_suites build-asan -LE no-sanitizer

echo "== thread tests under ThreadSanitizer"
cmake --preset tsan >/dev/null
cmake --build build-tsan -j"$jobs" --target quellon_thread_tests
run_suites build-tsan -L thread -LE no-sanitizer

echo "== fuzz targets, ${QUELLON_FUZZ_SECONDS:-15} s each (clang, libFuzzer with AddressSanitizer + UndefinedBehaviorSanitizer)"
for target in mesh inputbuffer settings session; do
  tools/scripts/fuzz.sh "$target" "${QUELLON_FUZZ_SECONDS:-15}"
done

echo "== Windows builds (MinGW-w64): i686 (the program), x86_64 (the program and the unit suites)"
cmake --preset windows-i686 >/dev/null
cmake --build build-windows-i686 -j"$jobs"
cmake --preset windows-x86_64 >/dev/null
cmake --build build-windows-x86_64 -j"$jobs"

echo "== Windows unit suites (x86_64 build under Wine)"
export WINEPREFIX=$root/build-windows-x86_64/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The prefix is made once; wineboot's complaint about the 32-bit part that wine64 lacks is harmless
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  wineboot -i >/dev/null 2>&1 || true
  # The registry files are written when the session ends
  wineserver -w
  [[ -f $WINEPREFIX/system.reg ]] || { echo "wineboot could not make the Wine prefix $WINEPREFIX" >&2; exit 1; }
fi
# One Wine session for every test program (it ends by itself 30 s after the last one), and its
# background processes started here: started by a test, they would hold ctest's output pipe open
wineserver -p30
wine wineboot </dev/null >/dev/null 2>&1 || true
run_suites build-windows-x86_64

echo "== end-to-end suites on the Windows program (the Linux suites drive the x86_64 build under Wine)"
# The settings table, Escape and exit codes, the game's keys with the title and the log, the board,
# the failed start's message box, the failed-start table on the Windows program's test build, and
# the end of the Wine session.
# docs/windows.md says which end-to-end cases stay Linux-only, and how the Wine run differs.
(export QUELLON_WINE_PROGRAMS=$root/build-windows-x86_64/bin
  # One at a time: two programs rendering in software under Wine at once make frames slow enough to lose taps
  ctest --test-dir build -j1 --output-on-failure --no-tests=error -R 'EndToEndTest|GameEndToEnd|SceneEndToEnd|LiveEcho|EveryStep/FailedStartTest|FaultHookTest|EndOfTheWindowsSession|SecondCopyTest')

echo "== Windows zips (cpack -G ZIP); the x86_64 one, unpacked into a fresh folder, runs under Wine; the SDK zip"
for arch in i686 x86_64; do
  (cd "build-windows-$arch" && cpack -G ZIP -B package >/dev/null)
done
unpacked=$root/build-windows-x86_64/unpacked
rm -rf "$unpacked" && mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$root"/build-windows-x86_64/package/quellon-*-win64.zip)
folder=$(echo "$unpacked"/quellon-*-win64)
# The suites start a Windows program through a launcher of its name beside it; the zip's own data/ is
# used. Like the build's own launchers, it first lets go of the keys that the Wine session still holds
# down (the last case ended its program with Escape held)
printf '#!/bin/sh\n"%s/tools/scripts/wine-run.sh" "%s/build-windows-x86_64/bin/quellon-release-keys.exe"\nexec "%s/tools/scripts/wine-run.sh" "$(dirname "$0")/quellon.exe" "$@"\n' \
  "$root" "$root" "$root" >"$folder/quellon"
chmod +x "$folder/quellon"
# The Wine session may have ended while the zips were made: its background processes start here again
# (wineserver -p refuses with a server still running, which is as good)
wineserver -p30 2>/dev/null || true
wine wineboot </dev/null >/dev/null 2>&1 || true
QUELLON_WINE_PROGRAMS=$folder ctest --test-dir build -j1 --output-on-failure --no-tests=error -R 'EndToEndTest.EscapeEndsTheGame'
# The Windows SDK zips; the template built against the x86_64 one with its toolchain file, and run under Wine
for arch in i686 x86_64; do
  cmake --build "build-windows-$arch" --target quellon_sdk_zip >/dev/null
done
tools/scripts/wine-run.sh build-windows-x86_64/bin/quellon-release-keys.exe
QUELLON_WINDOWS_SDK_ZIP=$(echo "$root"/build-windows-x86_64/package/quellon-sdk-*-win64.zip) \
  ctest --test-dir build -j1 --output-on-failure --no-tests=error -R 'SdkTest.TheTemplateBuildsForWindows'
wineserver -k

echo "== 32-bit x86 Linux build of the headless parts: its suites and the session replays under qemu-i386"
# The rules' float arithmetic as 32-bit x86 code executes it, with the i686 Windows program's float
# flags: the suites under user-mode emulation, then every session replayed by the x86-64 tool and
# the i686 tool, whose transcripts must be the same byte for byte (docs/testing.md)
cmake --preset linux-i686 >/dev/null
cmake --build build-linux-i686 -j"$jobs"
run_suites build-linux-i686
tools/scripts/compare-replays.sh build-linux-i686/replays build/bin/quellon-inputbuffer build-linux-i686/bin/quellon-inputbuffer
