#!/usr/bin/env bash
# Installs what is missing, builds, and runs every suite: the normal build, then the suites under
# AddressSanitizer + UndefinedBehaviorSanitizer, then the thread suites under ThreadSanitizer, then
# each fuzz target briefly over its seed corpus (clang's libFuzzer), then the Windows program built
# with MinGW-w64 for i686 and x86_64, and its zip, then the headless parts built for 32-bit x86 Linux,
# whose suites and session replays run under qemu-i386. The evdev pad reader runs in a qemu guest with
# a real kernel after the normal suites. The normal build's suites include the Debian package made
# from it (tests/Install).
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

echo "== pads with a real kernel's virtual pads: the evdev reader's cases and the game's on it, in a qemu guest (tools/scripts/pad-guest.sh)"
guest_status=0
tools/scripts/pad-guest.sh build sh -c 'build/tests/Platform/quellon_pad_guest_tests && build/tests/Game/quellon_pad_game_guest_tests' || guest_status=$?
if ((guest_status == 125)); then
  echo "== SKIPPED: the pad guest can't run on this machine (the reason is above); the rest runs"
elif ((guest_status != 0)); then
  echo "== the pad guest's cases failed (exit code $guest_status)" >&2
  exit 1
fi

echo "== tests under AddressSanitizer + UndefinedBehaviorSanitizer"
cmake --preset asan >/dev/null
cmake --build build-asan -j"$jobs"
run_suites build-asan -LE no-sanitizer
# The pad reader's guest cases once more, on the sanitized build (the guest's files are the normal build's)
if ((guest_status != 125)); then
  tools/scripts/pad-guest.sh build env LSAN_OPTIONS="$LSAN_OPTIONS" UBSAN_OPTIONS="$UBSAN_OPTIONS" \
    sh -c 'build-asan/tests/Platform/quellon_pad_guest_tests && build-asan/tests/Game/quellon_pad_game_guest_tests'
fi

echo "== thread tests under ThreadSanitizer"
cmake --preset tsan >/dev/null
cmake --build build-tsan -j"$jobs" --target quellon_thread_tests
run_suites build-tsan -L thread -LE no-sanitizer

echo "== fuzz targets, ${QUELLON_FUZZ_SECONDS:-15} s each (clang, libFuzzer with AddressSanitizer + UndefinedBehaviorSanitizer)"
for target in mesh inputbuffer settings session model; do
  tools/scripts/fuzz.sh "$target" "${QUELLON_FUZZ_SECONDS:-15}"
done

echo "== Windows builds (MinGW-w64): i686 and x86_64, each the program, the designer's tool and the unit suites"
for arch in i686 x86_64; do
  cmake --preset "windows-$arch" >/dev/null
  cmake --build "build-windows-$arch" -j"$jobs"
done

# One Wine prefix with both halves serves both programs (tools/scripts/wine-run.sh makes it on first
# use and starts each program with the loader of its own kind)
export WINEPREFIX=$root/build-wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
tools/scripts/wine-run.sh --prefix
# Where the kernel can't run 32-bit x86 programs, Wine's 32-bit half runs under qemu-i386: each
# process start costs about 30 s, and Wine's own threads don't hold there (docs/windows.md). The
# i686 suites then run a program per suite, without the two whose threads end inside Wine under the
# emulator, and the i686 program's end-to-end cases, which all run past their deadlines there, are
# left to machines that run it natively; its tool still replays every session.
emulated32=false
if [[ $(head -n 1 /proc/sys/fs/binfmt_misc/qemu-i386 2>/dev/null) == enabled ]]; then
  emulated32=true
fi
# One Wine session for every test program (it ends by itself 30 s after the last one), and its
# background processes started here: started by a test, they would hold ctest's output pipe open.
# The session may have ended between two steps: wineserver -p refuses with a server still running,
# which is as good.
start_wine_session() {
  wineserver -p30 2>/dev/null || true
  tools/scripts/wine-run.sh wineboot </dev/null >/dev/null 2>&1 || true
}
# The end-to-end cases that drive a Windows program: the settings table, Escape and exit codes, the
# game's keys with the title and the log, the log's echo, the board, the failed start's message box,
# the failed-start table on the Windows program's test build, the end of the Wine session and a
# second copy. docs/windows.md says which cases stay Linux-only, and how the Wine run differs.
windows_end_to_end='EndToEndTest|GameEndToEnd|SceneEndToEnd|LiveEcho|EveryStep/FailedStartTest|FaultHookTest|EndOfTheWindowsSession|SecondCopyTest'

for arch in x86_64 i686; do
  start_wine_session
  if [[ $arch == i686 ]] && $emulated32; then
    echo "== Windows unit suites ($arch build under Wine, under qemu-i386: a program per suite)"
    for program in build-windows-$arch/tests/*/*_tests.exe; do
      case $(basename "$program") in
        quellon_sync_tests.exe | quellon_platform_win32_tests.exe)
          echo "-- $program: left out under qemu-i386, where Wine's threads end in a crash inside Wine (docs/windows.md)"
          continue ;;
      esac
      echo "-- $program"
      (cd "$(dirname "$program")" && "$root/tools/scripts/wine-run.sh" "$root/$program")
    done
    echo "== end-to-end suites on the $arch Windows program: left out under qemu-i386 (docs/windows.md)"
    continue
  fi
  echo "== Windows unit suites ($arch build under Wine)"
  run_suites "build-windows-$arch"
  echo "== end-to-end suites on the $arch Windows program (the Linux suites drive it under Wine)"
  # One at a time: two programs rendering in software under Wine at once make frames slow enough to lose taps
  QUELLON_WINE_PROGRAMS=$root/build-windows-$arch/bin ctest --test-dir build -j1 --output-on-failure --no-tests=error -R "$windows_end_to_end"
done

echo "== Windows zips (cpack -G ZIP), each unpacked into a fresh folder and run under Wine; the SDK zips"
for arch in i686 x86_64; do
  # A run before this one left its zips (the SDK's among them), which the names below would match too
  rm -f "build-windows-$arch"/package/*.zip
  (cd "build-windows-$arch" && cpack -G ZIP -B package >/dev/null)
  case $arch in i686) system=win32 ;; x86_64) system=win64 ;; esac
  unpacked=$root/build-windows-$arch/unpacked
  rm -rf "$unpacked" && mkdir -p "$unpacked"
  (cd "$unpacked" && cmake -E tar xf "$root"/build-windows-$arch/package/quellon-[0-9]*-$system.zip)
  folder=$(echo "$unpacked"/quellon-[0-9]*-$system)
  [[ -f $folder/quellon-inputbuffer.exe ]] || { echo "The $arch zip has no quellon-inputbuffer.exe" >&2; exit 1; }
  # The suites start a Windows program through a launcher of its name beside it; the zip's own data/ is
  # used. Like the build's own launchers, it first lets go of the keys that the Wine session still holds
  # down (the last case ended its program with Escape held)
  printf '#!/bin/sh\n"%s/tools/scripts/wine-run.sh" "%s/build-windows-%s/bin/quellon-release-keys.exe"\nexec "%s/tools/scripts/wine-run.sh" "$(dirname "$0")/quellon.exe" "$@"\n' \
    "$root" "$root" "$arch" "$root" >"$folder/quellon"
  chmod +x "$folder/quellon"
  if [[ $arch == i686 ]] && $emulated32; then
    echo "-- the unpacked $arch zip's Escape case: left out under qemu-i386"
    continue
  fi
  start_wine_session
  QUELLON_WINE_PROGRAMS=$folder ctest --test-dir build -j1 --output-on-failure --no-tests=error -R 'EndToEndTest.EscapeEndsTheGame'
done
# The Windows SDK zips; the template built against the x86_64 one with its toolchain file, and run under Wine
for arch in i686 x86_64; do
  cmake --build "build-windows-$arch" --target quellon_sdk_zip >/dev/null
done
start_wine_session
tools/scripts/wine-run.sh build-windows-x86_64/bin/quellon-release-keys.exe
QUELLON_WINDOWS_SDK_ZIP=$(echo "$root"/build-windows-x86_64/package/quellon-sdk-*-win64.zip) \
  ctest --test-dir build -j1 --output-on-failure --no-tests=error -R 'SdkTest.TheTemplateBuildsForWindows'

echo "== 32-bit x86 Linux build of the headless parts: its suites and the session replays under qemu-i386"
# The rules' float arithmetic as 32-bit x86 code executes it, with the i686 Windows program's float
# flags: the suites under user-mode emulation, then every session replayed by the x86-64 tool and
# the i686 tool, whose transcripts must be the same byte for byte (docs/testing.md)
cmake --preset linux-i686 >/dev/null
cmake --build build-linux-i686 -j"$jobs"
run_suites build-linux-i686
# The Windows tools replay the same sessions under Wine
start_wine_session
tools/scripts/compare-replays.sh build-linux-i686/replays build/bin/quellon-inputbuffer build-linux-i686/bin/quellon-inputbuffer \
  build-windows-i686/bin/quellon-inputbuffer.exe build-windows-x86_64/bin/quellon-inputbuffer.exe
wineserver -k

# The web build's page cases (tools/scripts/web-tests.sh) are not run here yet: on the loop that
# reads the keys after the wait for a free frame, the page stops taking frames after its first
# ones (docs/web.md)
