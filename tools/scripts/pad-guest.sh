#!/usr/bin/env bash
# Runs a command in a qemu guest with a real Linux kernel, where /dev/uinput makes virtual pads
# that the host (a container without /dev/uinput, or a desktop one shouldn't plug pads into) can't.
#   tools/scripts/pad-guest.sh BUILD_DIR COMMAND [ARGUMENT...]
# The guest boots Debian's own kernel (fetched with apt-get download and unpacked into
# BUILD_DIR/pad-guest, never installed) with this machine's root file system shared read-only
# under a tmpfs overlay, runs COMMAND as root in the current directory, prints its output and
# exits with its exit code. TCG emulation: no KVM is needed. Exit code 125: the guest can't be set
# up on this machine (no qemu, no kernel package), said on stderr.
set -euo pipefail
if (($# < 2)); then
  echo "usage: tools/scripts/pad-guest.sh BUILD_DIR COMMAND [ARGUMENT...]" >&2
  exit 2
fi
build=$(realpath "$1"); shift
guest=$build/pad-guest
mkdir -p "$guest"
cannot() { echo "pad-guest: $*" >&2; exit 125; }
command -v qemu-system-x86_64 >/dev/null || cannot "qemu-system-x86_64 isn't installed (qemu-system-x86)"
busybox=$(command -v busybox || true)
[[ -n $busybox ]] && ! ldd "$busybox" >/dev/null 2>&1 || cannot "no statically linked busybox (busybox-static)"

# The kernel: the current one of the distribution, or else the last one unpacked here before
package=$(apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-[0-9]/ { print $2; exit }' || true)
if [[ -n $package && ! -d $guest/$package ]]; then
  rm -f "$guest"/"$package"_*.deb
  if (cd "$guest" && apt-get download "$package" >/dev/null 2>&1); then
    dpkg -x "$guest"/"$package"_*.deb "$guest/$package.partial"
    mv "$guest/$package.partial" "$guest/$package"
    rm -f "$guest"/"$package"_*.deb
  fi
fi
if [[ -z $package || ! -d $guest/$package ]]; then
  package=$(cd "$guest" && ls -d linux-image-* 2>/dev/null | grep -v '\.partial$' | tail -n 1 || true)
fi
[[ -n $package && -d $guest/$package ]] || cannot "no kernel package (apt-get download linux-image-...-amd64 failed)"
kernel=$(ls "$guest/$package"/boot/vmlinuz-* | head -n 1)
modules=$(ls -d "$guest/$package"/lib/modules/* | head -n 1)

# The initramfs, made again when this script or the kernel is newer
initramfs=$guest/$package.initramfs.cpio.gz
if [[ ! -s $initramfs || $0 -nt $initramfs || $kernel -nt $initramfs ]]; then
  staging=$(mktemp -d "$guest/initramfs.XXXXXX")
  mkdir -p "$staging"/{bin,modules,proc,sys,dev,lower,upper,root,results}
  cp "$busybox" "$staging/bin/busybox"
  ln -s busybox "$staging/bin/sh"
  # Each after the ones it needs (its own "depends=" line: kernels differ in which needs which);
  # one built into the kernel is simply absent
  added=" "
  add_module() {
    local module=$1 file needed
    [[ $added == *" $module "* ]] && return 0
    added+="$module "
    file=$(find "$modules" -name "$module.ko" | head -n 1)
    [[ -n $file ]] || return 0
    needed=$(grep -a -o 'depends=[^[:cntrl:]]*' "$file" | head -n 1 | cut -d= -f2 | tr , ' ')
    for dependency in $needed; do add_module "$dependency"; done
    cp "$file" "$staging/modules/"
    echo "$module" >>"$staging/modules/order"
  }
  for module in virtio_pci 9pnet_virtio 9p overlay evdev uinput; do
    add_module "$module"
  done
  cat >"$staging/init" <<'INIT'
#!/bin/sh
b=/bin/busybox
$b mount -t proc proc /proc
$b mount -t sysfs sys /sys
$b mount -t devtmpfs dev /dev
for module in $($b cat /modules/order); do
  $b insmod /modules/$module.ko || echo "pad-guest: insmod $module failed"
done
run() {
  $b mount -t 9p -o trans=virtio,version=9p2000.L,ro hostroot /lower || return 1
  $b mount -t 9p -o trans=virtio,version=9p2000.L results /results || return 1
  $b mount -t tmpfs -o size=512m upper /upper || return 1
  $b mkdir -p /upper/data /upper/work
  $b mount -t overlay -o lowerdir=/lower,upperdir=/upper/data,workdir=/upper/work overlay /root || return 1
  for folder in proc sys dev; do
    $b mount --bind /$folder /root/$folder || return 1
  done
  # /tmp stays the overlay's, writable in memory like the rest: a checkout under the host's /tmp
  # (as a CI clone may be) is then still there
  $b mkdir -p /root/run/pad-guest-results
  $b mount --bind /results /root/run/pad-guest-results || return 1
  $b chroot /root /bin/bash /run/pad-guest-results/command >/results/output 2>&1
  echo $? >/results/exit-code
}
run || echo "pad-guest: the guest's file systems can't be mounted"
$b sync
$b poweroff -f
INIT
  chmod +x "$staging/init"
  (cd "$staging" && find . | "$busybox" cpio -o -H newc 2>/dev/null | gzip -1) >"$initramfs.partial"
  mv "$initramfs.partial" "$initramfs"
  rm -rf "$staging"
fi

results=$(mktemp -d "$guest/run.XXXXXX")
[[ -n ${QUELLON_GUEST_KEEP:-} ]] || trap 'rm -rf "$results"' EXIT
{
  printf 'cd %q || exit 126\n' "$PWD"
  printf 'export HOME=/tmp PATH=%q\n' "$PATH"
  printf 'exec'
  printf ' %q' "$@"
  printf '\n'
} >"$results/command"
status=0
timeout "${QUELLON_GUEST_TIMEOUT:-900}" qemu-system-x86_64 -accel tcg,thread=multi -cpu max -M q35 -smp 2 -m 2048 -nodefaults -display none -no-reboot \
  -kernel "$kernel" -initrd "$initramfs" -append "console=ttyS0 panic=-1 quiet" -serial "file:$results/console.log" \
  -fsdev local,id=r,path=/,security_model=none,readonly=on,multidevs=remap -device virtio-9p-pci,fsdev=r,mount_tag=hostroot \
  -fsdev local,id=w,path="$results",security_model=none -device virtio-9p-pci,fsdev=w,mount_tag=results || status=$?
[[ -f $results/output ]] && cat "$results/output"
if [[ ! -f $results/exit-code ]]; then
  echo "pad-guest: the guest ended without running the command (qemu's status $status); its console:" >&2
  tail -n 40 "$results/console.log" >&2 || true
  exit 124
fi
exit "$(cat "$results/exit-code")"
