#!/usr/bin/env bash
# Replays every session under tests/Game/Sessions and a generated set with several builds of the
# input buffer tool and compares what each prints, byte for byte, and how each exits: the first is
# the reference; each other one runs under its emulator: a Windows program (.exe) under Wine
# (tools/scripts/wine-run.sh), whose text-mode CR LF line ends are taken back to LF first, and any
# other program (the 32-bit x86 Linux build) under qemu-i386. The generated sessions are where
# float arithmetic shows: windows that fall on step boundaries (k/15 s, with the press checked at
# the step before, at and after its window), expiry in both run modes, a reload for each table,
# and long lines (a buffer of 255 presses, a long input name).
# Usage: compare-replays.sh <work folder> <tool> <tool to compare>...
set -euo pipefail
if (($# < 3)); then
  echo "usage: compare-replays.sh <work folder> <tool> <tool to compare>..." >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$1
reference=$2
tool=$(realpath "$2")
shift 2
names=("$@")
others=()
for other in "$@"; do others+=("$(realpath "$other")"); done
rm -rf "$work" && mkdir -p "$work/generated"
work=$(cd "$work" && pwd)

# table <capacity> <duplicates> <light> <heavy> <dodge> <jump> [name of a fifth input]
table() {
  echo "capacity $1"
  echo "duplicates $2"
  echo "input LightAttack window $3 priority 1"
  echo "input HeavyAttack window $4 priority 2"
  echo "input Dodge window $5 priority 3"
  echo "input Jump window $6 priority 0"
  if (($# > 6)); then echo "input $7 window 1 priority 4"; fi
  echo "end"
}

# The windows of step k: k/15 in the digits that give the nearest float, in 7 digits (a
# neighbouring float for some k), and on every second (k/10) and third (k/5) step boundary
windows() {
  awk -v k="$1" 'BEGIN { printf "%.9g %.7g %.9g %.9g\n", k / 15, k / 15, k / 10, k / 5 }'
}

# Step run mode, in the air: the four presses wait until Enter lands the player, and the landing
# names what is still buffered. One landing for each step from the press to past the longest window.
boundary_session() {
  local step=0 k d light heavy dodge jump
  echo "quellon session 1"
  echo "table"
  table 5 no 1 1 1 1
  echo "0 key E"
  for k in $(seq 0 45); do
    read -r light heavy dodge jump < <(windows "$k")
    step=$((step + 1))
    echo "$step reload"
    table 5 no "$light" "$heavy" "$dodge" "$jump"
    for d in $(seq 0 $((3 * k + 1))); do
      step=$((step + 1))
      echo "$step key 3"
      echo "$step key J"
      echo "$step key K"
      echo "$step key L"
      echo "$step key Space"
      step=$((step + d))
      echo "$step key Enter"
    done
  done
  echo "steps $((step + 1))"
}

# Live run mode (expiry on): the actions end by themselves and each lets one press out, so expiry
# and the action times meet at steps that the windows put on boundaries. The presses come one step
# apart, attacking and in the air, and a second round with duplicates cut in with Enter.
live_session() {
  local step=0 k light heavy dodge jump
  echo "quellon session 1"
  echo "table"
  table 5 no 1 1 1 1
  echo "0 key T"
  for k in $(seq 0 45); do
    read -r light heavy dodge jump < <(windows "$k")
    step=$((step + 1))
    echo "$step reload"
    table 5 yes "$light" "$heavy" "$dodge" "$jump"
    for mode in 2 3; do
      echo "$((step + 1)) key $mode"
      echo "$((step + 1)) key J"
      echo "$((step + 2)) key K"
      echo "$((step + 3)) key Space"
      echo "$((step + 4)) key J"
      echo "$((step + 5)) key L"
      echo "$((step + 7)) key K"
      echo "$((step + 9 + k % 7)) key Enter"
      step=$((step + 60))
    done
  done
  echo "steps $((step + 1))"
}

# Long lines: 255 presses of one input waiting in a full buffer (and more, dropping the oldest),
# landed, with the expiry of all of them at once; a table with a long input name, reloaded
long_lines_session() {
  local name i
  name=$(printf 'Input%.0s' $(seq 1 50))
  echo "quellon session 1"
  echo "table"
  table 255 yes 0.8 1 0.5 1.5
  echo "0 key 3"
  for i in $(seq 1 300); do echo "$((i / 20)) key J"; done
  echo "20 key Enter"
  echo "21 key 3"
  echo "21 key E"
  for i in $(seq 1 255); do echo "22 key K"; done
  echo "23 key Space"
  echo "60 reload"
  table 255 yes 0.8 1 0.5 1.5 "$name"
  echo "61 key 2"
  for i in $(seq 1 255); do echo "62 key Space"; done
  echo "63 key L"
  echo "steps 100"
}

boundary_session >"$work/generated/boundary-windows.session"
live_session >"$work/generated/live-expiry.session"
long_lines_session >"$work/generated/long-lines.session"

# run_tool <tool> <session> <output prefix>: replays, leaving <prefix>.out, <prefix>.err and <prefix>.status
run_tool() {
  local status=0
  case $1 in
    "$tool") "$1" replay "$2" >"$3.out" 2>"$3.err" || status=$? ;;
    *.exe)
      "$root/tools/scripts/wine-run.sh" "$1" replay "$2" >"$3.crlf.out" 2>"$3.crlf.err" || status=$?
      tr -d '\r' <"$3.crlf.out" >"$3.out"
      tr -d '\r' <"$3.crlf.err" >"$3.err"
      ;;
    *) qemu-i386 "$1" replay "$2" >"$3.out" 2>"$3.err" || status=$? ;;
  esac
  echo "$status" >"$3.status"
}

sessions=("$root"/tests/Game/Sessions/*.session "$work"/generated/*.session)
lines=0
longest=0
for session in "${sessions[@]}"; do
  name=$(basename "$session" .session)
  run_tool "$tool" "$session" "$work/$name.0"
  status=$(cat "$work/$name.0.status")
  for index in "${!others[@]}"; do
    other=${others[$index]}
    prefix=$work/$name.$((index + 1))
    run_tool "$other" "$session" "$prefix"
    if [[ $(cat "$prefix.status") != "$status" ]]; then
      echo "$session: $tool exits with $status, $other with $(cat "$prefix.status")" >&2
      exit 1
    fi
    for stream in out err; do
      if ! cmp -s "$work/$name.0.$stream" "$prefix.$stream"; then
        echo "$session: $tool and $other print different transcripts (std$stream):" >&2
        diff "$work/$name.0.$stream" "$prefix.$stream" | head -n 20 >&2 || true
        exit 1
      fi
    done
  done
  if [[ ! -s $work/$name.0.out ]]; then
    echo "$session: the replay printed no transcript (exit $status)" >&2
    cat "$work/$name.0.err" >&2
    exit 1
  fi
  lines=$((lines + $(wc -l <"$work/$name.0.out")))
  session_longest=$(wc -L <"$work/$name.0.out")
  if ((session_longest > longest)); then longest=$session_longest; fi
done
echo "${#sessions[@]} sessions replayed by $((${#others[@]} + 1)) tools ($reference$(printf ', %s' "${names[@]}")), the same $lines transcript lines (the longest $longest characters)"
