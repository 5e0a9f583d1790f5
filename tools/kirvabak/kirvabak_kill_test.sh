#!/usr/bin/env bash
# A restore killed (SIGKILL) at random moments never leaves a data-set file missing or holding
# anything but its old or its restored bytes, and the next run into the directory (here a
# backup of it) leaves the whole old set or the whole new one, with no file of the interrupted
# replacement; a backup killed over a good set leaves a set that restores whole, the old one or
# the new. ROUNDS kills (default 6 in the suite; a soak run takes KILL_ROUNDS=200) spread over
# the length of a whole restore, as many again over its end, where it renames.
# Usage: kirvabak_kill_test.sh KIRVABAK
set -uo pipefail
program=$(realpath "$1")
rounds=${KILL_ROUNDS:-6}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
recovered=0
discarded=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

names=(KIRVA_1.DAT KIRVA_1.IDX KIRVA_2.DAT KIRVA_2.IDX KIRVA_3.DAT KIRVA_3.IDX KIRVA_4.DAT KIRVA_4.IDX KIRVARPT.DAT)
mkdir -p "$work/new/BIN" "$work/old/BIN" "$work/set" "$work/data" "$work/pristine" "$work/timing"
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

# The next run into the data directory finishes or rolls back a restore the kill cut short:
# then every file is the old set's or every file the new one's, and no temporary file, aside
# or record of the restore is left.
check_next_run() {
  "$program" backup --yes "$work/data" "$work/scratch" </dev/null >"$work/next.log" 2>&1
  grep -q "was interrupted while it renamed" "$work/next.log" && recovered=$((recovered + 1))
  grep -q "was interrupted before it replaced" "$work/next.log" && discarded=$((discarded + 1))
  local version=old
  cmp -s "$work/data/KIRVA_1.DAT" "$work/new/KIRVA_1.DAT" && version=new
  for n in "${names[@]}" BIN/KIRVACLR.DAT; do
    cmp -s "$work/data/$n" "$work/$version/$n" || fail "round $1: after the next run $n is not the $version set's"
  done
  local left
  left=$(cd "$work/data" && ls -d ~RESTO* BIN/~RESTO* 2>/dev/null)
  [[ -z "$left" ]] || fail "round $1: left after the next run: $left"
}

# Runs the program with the arguments after FROM and LENGTH and kills it after FROM and a random
# part of LENGTH microseconds.
kill_at_random() {
  local from=$1 length=$2
  shift 2
  local delay=$((RANDOM * 32768 + RANDOM))
  delay=$((from + delay % (length + 1)))
  "$program" "$@" </dev/null >/dev/null 2>&1 &
  local pid=$!
  sleep "$(printf '%d.%06d' $((delay / 1000000)) $((delay % 1000000)))"
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}

# How long a whole restore takes here.
reset_data
start=$(date +%s%N)
"$program" restore --yes "$work/set" "$work/data" </dev/null >"$work/restore.log" 2>&1 || { cat "$work/restore.log"; exit 1; }
length=$((($(date +%s%N) - start) / 1000))
for n in "${names[@]}"; do cmp -s "$work/data/$n" "$work/new/$n" || fail "a full restore did not restore $n"; done

mkdir -p "$work/scratch"
for round in $(seq "$rounds"); do
  reset_data
  kill_at_random 0 "$length" restore --yes "$work/set" "$work/data"
  check_data "$round"
  check_next_run "$round"
done
# The last fifth of a restore and a little past it, where the files are renamed.
for round in $(seq "$rounds"); do
  reset_data
  kill_at_random $((length * 4 / 5)) $((length * 3 / 10)) restore --yes "$work/set" "$work/data"
  check_data "rename $round"
  check_next_run "rename $round"
done

# Backups killed at random moments over a good set: the set in the directory always verifies and
# restores whole, to the old data (the kill came first) or to the new (the set was complete).
"$program" backup --yes "$work/old" "$work/pristine" </dev/null >"$work/backup.log" 2>&1 || { cat "$work/backup.log"; exit 1; }
start=$(date +%s%N)
"$program" backup --yes "$work/new" "$work/timing" </dev/null >"$work/backup.log" 2>&1 || { cat "$work/backup.log"; exit 1; }
backup_length=$((($(date +%s%N) - start) / 1000))
for round in $(seq "$rounds"); do
  rm -rf "$work/bset" "$work/out"
  cp -a "$work/pristine" "$work/bset"
  mkdir -p "$work/out"
  kill_at_random 0 "$backup_length" backup --yes "$work/new" "$work/bset"
  if ! "$program" restore --yes "$work/bset" "$work/out" </dev/null >"$work/restore.log" 2>&1; then
    fail "backup round $round: the set no longer restores: $(tail -n 3 "$work/restore.log")"
    continue
  fi
  version=old
  cmp -s "$work/out/KIRVA_1.DAT" "$work/new/KIRVA_1.DAT" && version=new
  for n in "${names[@]}" BIN/KIRVACLR.DAT; do
    cmp -s "$work/out/$n" "$work/$version/$n" || fail "backup round $round: $n is not the $version set's"
  done
done

if ((failures > 0)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "kill checks passed ($((rounds * 2)) restore rounds over ${length} us, $recovered of them cut short while renaming, $discarded while restoring;" \
  "$rounds backup rounds over ${backup_length} us)"
