#!/usr/bin/env bash
# Online help of the real kirvatls in an 80 x 25 tmux terminal: "d=h t=1701" opens the help
# window at topic 1701 over the caller's saved screen; Tab and Enter follow a cross reference;
# Esc ends the program with exit code 0 and "Unloading Online Help..." on the bottom row.
# Usage: kirvatls_help_tmux_test.sh PROGRAM HELPFILE
set -uo pipefail
program=$(realpath "$1")
help_file=$(realpath "$2")
source "$(dirname "$0")/../../scripts/tmux_harness.sh"

# The help file lies in the current directory, where the help file search looks first; the
# caller's screen comes from KIRVA_SCREEN (character, attribute pairs).
cp "$help_file" "$work/KIRVAHLP.HLP"
for r in $(seq 0 24); do
  text=$(printf '%-80s' "$(printf 'caller row %02d' "$r")")
  for ((i = 0; i < 80; i++)); do printf '%s\x1e' "${text:i:1}"; done
done > "$work/screen.bin"
export KIRVA_SCREEN="$work/screen.bin"
start d=h t=1701
unset KIRVA_SCREEN

wait_for "General help"
[[ "$(row 1)" == "caller row 01" ]] || fail "saved screen row 1 above the window: [$(row 1)]"
[[ "$(row 20)" == "caller row 20" ]] || fail "saved screen row 20 below the window: [$(row 20)]"
# The frame on row 3 over the caller's row, without a close icon in single-tool mode.
[[ "$(row 3)" == "calle╔═"*" Help "* ]] || fail "help window frame on row 3: [$(row 3)]"
[[ "$(row 24)" == *"Alt+F1 Previous topic"*"Alt+T Topic List"* ]] || fail "help status line: [$(row 24)]"

# Topic 1701 leads first to the topic list, then to Using help: Tab selects the second.
keys Tab
sleep 0.3
keys Enter
wait_for "Shift+Tab   select the previous cross reference"

keys Escape
wait_file "$work/rc" && [[ "$(exit_code)" == 0 ]] || fail "exit code $(exit_code)"
[[ "$(row 23)" == "Unloading Online Help..." ]] || fail "last line: [$(row 23)]"
finish "kirvatls help tmux checks"
