#!/usr/bin/env bash
# A restore killed (SIGKILL) at random moments never leaves a data-set file missing or holding
# anything but its old or its restored bytes. ROUNDS kills (default 6 in the suite; a soak run
# takes KILL_ROUNDS=200) spread over the length of a whole restore.
# Usage: kirvabak_kill_test.sh KIRVABAK
set -uo pipefail
program=$(realpath "$1")
rounds=${KILL_ROUNDS:-6}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

names=(KIRVA_1.DAT KIRVA_1.IDX KIRVA_2.DAT KIRVA_2.IDX KIRVA_3.DAT KIRVA_3.IDX KIRVA_4.DAT KIRVA_4.IDX KIRVARPT.DAT)
mkdir -p "$work/new/BIN" "$work/old/BIN" "$work/set" "$work/data"
for n in "${names[@]}"; do
  head -c $((200000 + RANDOM * 8)) /dev/urandom | base64 > "$work/new/$n"
  echo "old $n" > "$work/old/$n"
done
head -c 5000 /dev/urandom > "$work/new/BIN/KIRVACLR.DAT"
echo "old colours" > "$work/old/BIN/KIRVACLR.DAT"
"$program" backup --yes "$work/new" "$work/set" </dev/null >"$work/backup.log" 2>&1 || { cat "$work/backup.log"; exit 1; }

reset_data() { rm -rf "$work/data"; cp -a "$work/old" "$work/data"; }
check_data() {
  for n in "${names[@]}" BIN/KIRVACLR.DAT; do
    if [[ ! -f "$work/data/$n" ]]; then
      fail "round $1: $n is missing"
    elif ! cmp -s "$work/data/$n" "$work/old/$n" && ! cmp -s "$work/data/$n" "$work/new/$n"; then
      fail "round $1: $n holds neither its old nor its restored bytes"
    fi
  done
}

# How long a whole restore takes here.
reset_data
start=$(date +%s%N)
"$program" restore --yes "$work/set" "$work/data" </dev/null >"$work/restore.log" 2>&1 || { cat "$work/restore.log"; exit 1; }
length=$((($(date +%s%N) - start) / 1000))
for n in "${names[@]}"; do cmp -s "$work/data/$n" "$work/new/$n" || fail "a full restore did not restore $n"; done

for round in $(seq "$rounds"); do
  reset_data
  delay=$((RANDOM * 32768 + RANDOM))
  delay=$((delay % (length + 1)))
  "$program" restore --yes "$work/set" "$work/data" </dev/null >/dev/null 2>&1 &
  pid=$!
  sleep "$(printf '%d.%06d' $((delay / 1000000)) $((delay % 1000000)))"
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  check_data "$round"
done

if ((failures > 0)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "restore kill checks passed ($rounds rounds over ${length} us)"
