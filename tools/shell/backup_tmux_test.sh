#!/usr/bin/env bash
# File > Backup and File > Restore of the real kirvatls in a tmux terminal, driven by keys as a
# user drives them: a backup of the data set in the current directory into a directory drive,
# the overwrite question answered No ("User Quit."), a restore that puts back a changed and a
# deleted data file byte for byte; then a floppy drive whose blank disk is offered for
# formatting, takes the set, and gives it back through the disk prompt of the restore.
# Usage: backup_tmux_test.sh PROGRAM
set -uo pipefail
program=$(realpath "$1")
source "$(dirname "$0")/../../scripts/tmux_harness.sh"

# The data set (a compressible part and a random part), in the directory kirvatls starts in.
mkdir -p "$work/BIN" "$work/set"
for n in 1 2 3 4; do
  { seq 1 4000; head -c 3000 /dev/urandom; } > "$work/KIRVA_$n.DAT"
  head -c 1500 /dev/urandom > "$work/KIRVA_$n.IDX"
done
printf 'report' > "$work/KIRVARPT.DAT"
printf 'colours' > "$work/BIN/KIRVACLR.DAT"
data_files=(KIRVA_1.DAT KIRVA_1.IDX KIRVA_2.DAT KIRVA_2.IDX KIRVA_3.DAT KIRVA_3.IDX KIRVA_4.DAT KIRVA_4.IDX
            KIRVARPT.DAT BIN/KIRVACLR.DAT)
(cd "$work" && md5sum "${data_files[@]}") > "$work/sums"
sums_match() { (cd "$work" && md5sum --quiet -c "$work/sums") || fail "restored files differ ($1)"; }

export KIRVA_DRIVES="D=$work/set;A=floppy360:$work/a.img"
: > "$work/a.img"

# Picks File > Backup (item 0) or File > Restore (item 1).
file_menu() {
  keys M-f
  wait_for "Restore" || return
  (($1 == 1)) && keys Down
  keys Enter
}
# Clears a change-directory dialog's name line, types a directory and chooses it.
choose() {
  keys C-y "$1" Enter
}

start
wait_for "File"

# Backup into D:, from the current directory (the proposed source).
file_menu 0
wait_for " Backup From " && keys Enter
wait_for " Backup To " && choose 'D:\'
wait_for "Backup was successful."
[[ $(ls "$work/set" | wc -l) == 1 ]] || fail "the set is not one volume file: $(ls "$work/set")"
keys Enter
wait_gone "Backup was successful."

# Again: the overwrite question shows the set's date; No ends with "User Quit.".
file_menu 0
wait_for " Backup From " && keys Enter
wait_for " Backup To " && choose 'D:\'
wait_for "A Kirvandelstrome backup file already exists."
screen | grep -qE 'Date: [0-9]{2}/[0-9]{2}/[0-9]{2}  Time: [0-9]{2}:[0-9]{2}:[0-9]{2}' || fail "no date and time in the question"
keys Tab Space
wait_for "User Quit."
wait_for "Backup was unsuccessful."
keys Enter
wait_gone "User Quit."

# A changed and a missing data file come back from the set.
printf 'changed' > "$work/KIRVA_3.DAT"
rm "$work/KIRVA_1.IDX"
file_menu 1
wait_for " Restore From " && choose 'D:\'
wait_for " Restore To " && keys Enter  # starts in the directory the set came from
wait_for "Restore was successful."
sums_match "directory set"
ls "$work" | grep -q '~RESTORE' && fail "temporary files left behind"
keys Enter
wait_gone "Restore was successful."

# The floppy drive: the change-directory dialog needs a readable disk to choose the drive, so a
# formatted one is in the drive until the disk prompt, when a blank one is put in.
if command -v mkfs.fat > /dev/null; then
  rm -f "$work/a.img"
  mkfs.fat -C "$work/a.img" 360 > /dev/null
  file_menu 0
  wait_for " Backup From " && keys Enter
  wait_for " Backup To " && choose 'A:\'
  wait_for "Please label a newly formatted disk as"
  wait_for '"Kirvandelstrome Backup Disk #1"'
  wait_for "and insert it in drive A."
  : > "$work/a.img"
  keys Enter
  wait_for "The inserted disk was not formatted."
  keys Enter  # Yes is focused
  wait_for "Backup was successful."
  keys Enter
  wait_gone "Backup was successful."
  if command -v mdir > /dev/null; then
    MTOOLS_SKIP_CHECK=1 mdir -i "$work/a.img" :: 2>&1 | grep -q "KV BACKUP" || fail "the formatted disk has no KV BACKUP label"
  fi

  printf 'changed' > "$work/KIRVA_2.DAT"
  file_menu 1
  wait_for " Restore From " && choose 'A:\'
  wait_for "Please insert the disk labeled"
  wait_for "into drive A."
  keys Enter
  wait_for " Restore To " && keys Enter
  wait_for "Restore was successful."
  sums_match "floppy set"
  keys Enter
  wait_gone "Restore was successful."
fi

keys M-q
wait_file "$work/rc" && [[ "$(exit_code)" == 0 ]] || fail "exit code $(exit_code)"

finish "backup and restore tmux checks"
