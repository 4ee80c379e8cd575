#!/usr/bin/env bash
# Runs a Windows program under Wine with the repository's own Wine prefix (made on first use) and
# without Wine's debug output or its Mono/Gecko installers. The x86_64 build's tests run through it.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$root/build-wine-prefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  # The registry files are written when the session ends
  wineserver -w
fi
exec wine "$@"
