#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when any is missing.
# With --web, also what the program in a web page needs: Debian's emscripten, which builds it, and
# chromium, in which its tests run (headless, WebGL 2 on its software renderer), and the pinned
# playwright-core (web/tests/package-lock.json) that drives it.
set -euo pipefail
web=false
case ${1:-} in
  "") ;;
  --web) web=true ;;
  *) echo "usage: install-dependencies.sh [--web]" >&2; exit 2 ;;
esac
packages=(
  cmake g++ make pkg-config
  liblua5.4-dev
  libx11-dev libxtst-dev libxi-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri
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
  # Wine's 32-bit half runs the i686 Windows program: the same libraries of the i386 architecture,
  # with Mesa's software renderer behind its OpenGL
  wine32:i386 libgl1:i386 libgl1-mesa-dri:i386
  libxrender1:i386 libxrandr2:i386 libxi6:i386 libxcursor1:i386 libxcomposite1:i386 libxfixes3:i386
  libxinerama1:i386 libxxf86vm1:i386
  # The 32-bit x86 Linux build of the headless parts (GCC's -m32 libraries) and the user-mode
  # emulator that runs its programs whether or not the kernel runs 32-bit programs
  g++-multilib gcc-multilib qemu-user
  # The Debian package's checks (dpkg-shlibdeps comes with dpkg-dev), and man and groff, which
  # render the manual pages in the tests
  lintian desktop-file-utils man-db groff-base
  # The SDK: the mesh tool's import of glTF and OBJ models, and the shader check of applications' builds
  libassimp-dev glslang-tools
  # The model library's own test models, among the seeds of the import's fuzz target
  assimp-testmodels
  # The input buffer tool's timeline pictures are checked by parsing and rendering them, with a font for their text
  librsvg2-bin fonts-dejavu-core python3
  # The pad reader's cases run in a qemu guest on Debian's own kernel, where uinput makes real
  # virtual pads (tools/scripts/pad-guest.sh); busybox is the guest's initramfs
  qemu-system-x86 busybox-static
)
if $web; then
  # npm installs playwright-core from the lock file; Playwright's own browsers are never downloaded
  packages+=(emscripten chromium)
  # Debian's npm where no Node.js with its own npm is installed
  if ! command -v npm >/dev/null; then
    packages+=(npm)
  fi
fi
missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
if [[ $(id -u) -ne 0 ]]; then sudo=sudo; else sudo=; fi
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  # The i386 packages above need their architecture known to dpkg before the package lists are read
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
# Wine's 32-bit loader is a 32-bit x86 Linux program. A kernel built without 32-bit support answers
# "Exec format error" to it; there the kernel is told to start such programs through qemu-i386
# (binfmt_misc, which the kernel consults before its own ELF loader), and wine-run.sh sets what Wine
# needs under emulation. A kernel that runs them itself is left as it is.
if ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
  binfmt=/proc/sys/fs/binfmt_misc
  if [[ ! -e $binfmt/register ]]; then
    $sudo mount -t binfmt_misc binfmt_misc "$binfmt"
  fi
  if [[ ! -e $binfmt/qemu-i386 ]]; then
    # 32-bit little-endian x86 ELF executables and shared objects; F: qemu-i386 is opened now, so it
    # serves programs in any mount namespace
    printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386:F' |
      $sudo tee "$binfmt/register" >/dev/null
  fi
  if ! QEMU_RESERVED_VA=0xc0000000 /usr/lib/wine/wine --version >/dev/null 2>&1; then
    echo "Wine's 32-bit loader can't be started on this machine, not even through qemu-i386" >&2
    exit 1
  fi
fi
# The Windows builds compile Lua's C library from Debian's source package: fetched here, once, so
# that configuring a build never changes the system
"$(dirname "$0")/fetch-lua-source.sh" "$(cd "$(dirname "$0")/../.." && pwd)/build-lua-source" >/dev/null
if $web; then
  tests=$(cd "$(dirname "$0")/../.." && pwd)/web/tests
  if [[ ! -d $tests/node_modules/playwright-core ]] || [[ $tests/package-lock.json -nt $tests/node_modules ]]; then
    (cd "$tests" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  fi
fi
