#!/usr/bin/env bash
# Runs a Windows program under Wine with the repository's own Wine prefix (made on first use) and
# without Wine's debug output or its Mono/Gecko installers. Every Windows test program and launcher
# runs through it, 32-bit and 64-bit alike.
# wine-run.sh PROGRAM.exe [ARGUMENTS...] | wine-run.sh COMMAND [ARGUMENTS...] (wineboot, ...)
# wine-run.sh --prefix: only makes the prefix (with both halves where Wine's 32-bit half is installed)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$root/build-wine-prefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# Where the kernel can't run 32-bit x86 programs, Wine's 32-bit loader runs under qemu-i386
# (install-dependencies.sh registers it), which must keep the top of the 32-bit address space free
# for Wine's shared user data ("failed to map the shared user data" otherwise). Only qemu reads it.
export QEMU_RESERVED_VA=${QEMU_RESERVED_VA:-0xc0000000}

wine64=/usr/lib/wine/wine64
wine32=/usr/lib/wine/wine

# The machine field of a Windows program's PE header: 014c for 32-bit x86, 8664 for x86-64
pe_machine() {
  local offset
  offset=$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null | tr -d ' ') && [[ -n $offset ]] || return 1
  [[ $(od -An -c -j"$offset" -N4 "$1" 2>/dev/null | tr -d ' ') == 'PE\0\0' ]] || return 1
  od -An -tx2 -j$((offset + 4)) -N2 "$1" | tr -d ' '
}

# Debian's wine command starts every program through the 32-bit loader first once that is installed,
# which under emulation costs a 64-bit program most of a minute: each program goes straight to the
# loader of its own kind, and anything else (wineboot, ...) to the 64-bit one
loader=$wine64
if [[ -f ${1:-} ]] && [[ $(pe_machine "$1" || true) == 014c ]]; then
  [[ -x $wine32 ]] || { echo "wine-run.sh: $1 is a 32-bit Windows program, and Wine's 32-bit half (Debian's wine32:i386) is missing" >&2; exit 1; }
  loader=$wine32
fi

if [[ ! -f $WINEPREFIX/system.reg ]]; then
  mkdir -p "$WINEPREFIX"
  "$wine64" wineboot -i >/dev/null 2>&1 || true
  # The registry files are written when the session ends
  wineserver -w
fi
if [[ ${1:-} == --prefix ]]; then
  [[ -f $WINEPREFIX/system.reg ]] || { echo "wine-run.sh: wineboot could not make the Wine prefix $WINEPREFIX" >&2; exit 1; }
  exit 0
fi
exec "$loader" "$@"
