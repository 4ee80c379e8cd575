#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when any is missing.
set -euo pipefail
packages=(
  cmake g++ make pkg-config
  liblua5.4-dev
  libx11-dev libxtst-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri
  xvfb x11-utils xauth
  # A real window manager for the end-to-end cases where a desktop matters (tests/Desktop)
  openbox
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  # The Windows builds: MinGW-w64 (posix thread model) for i686 and x86_64, dpkg-dev for apt-get
  # source (Lua 5.4 is built from Debian's source package), and Wine to run the x86_64 build; Wine's
  # X11 driver loads these X extension libraries and its message boxes use its own fonts
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix mingw-w64-tools dpkg-dev
  wine wine64 libwine fonts-wine
  libxrender1 libxrandr2 libxi6 libxcursor1 libxcomposite1 libxfixes3 libxinerama1 libxxf86vm1
  # The 32-bit x86 Linux build of the headless parts (GCC's -m32 libraries) and the user-mode
  # emulator that runs its programs whether or not the kernel runs 32-bit programs
  g++-multilib gcc-multilib qemu-user
  # The Debian package's checks (dpkg-shlibdeps comes with dpkg-dev), and man and groff, which
  # render the manual pages in the tests
  lintian desktop-file-utils man-db groff-base
  # The SDK: the mesh tool's import of glTF and OBJ models, and the shader check of applications' builds
  libassimp-dev glslang-tools
  # The input buffer tool's timeline pictures are checked by parsing and rendering them, with a font for their text
  librsvg2-bin fonts-dejavu-core python3
)
missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  if [[ $(id -u) -ne 0 ]]; then sudo=sudo; else sudo=; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
# The Windows builds compile Lua's C library from Debian's source package: fetched here, once, so
# that configuring a build never changes the system
"$(dirname "$0")/fetch-lua-source.sh" "$(cd "$(dirname "$0")/../.." && pwd)/build-lua-source" >/dev/null
