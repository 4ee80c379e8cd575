#!/usr/bin/env bash
# Fetches Debian's source package of Lua 5.4 (the upstream sources with Debian's patches applied)
# into the given folder, once; the Windows builds compile Lua's C library from it.
# Usage: fetch-lua-source.sh <folder>    Prints the path of the unpacked source tree.
set -euo pipefail
folder=$1
mkdir -p "$folder"
folder=$(cd "$folder" && pwd)
existing=$(find "$folder" -maxdepth 1 -type d -name 'lua5.4-*' | sort | tail -n 1)
if [[ -n $existing && -f $existing/src/lua.h ]]; then
  echo "$existing"
  exit 0
fi
if [[ $(id -u) -ne 0 ]]; then sudo=sudo; else sudo=; fi
# apt-get source needs a deb-src entry: the same Debian suites as the binary packages
if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  $sudo tee /etc/apt/sources.list.d/debian-src.sources >/dev/null <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  $sudo apt-get update -qq >&2
fi
(cd "$folder" && apt-get source -qq lua5.4 >&2)
existing=$(find "$folder" -maxdepth 1 -type d -name 'lua5.4-*' | sort | tail -n 1)
if [[ -z $existing || ! -f $existing/src/lua.h ]]; then
  echo "apt-get source lua5.4 gave no source tree in $folder" >&2
  exit 1
fi
echo "$existing"
