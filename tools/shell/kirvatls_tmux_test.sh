#!/usr/bin/env bash
# kirvatls for real in an 80 x 25 tmux terminal: the full-mode screen (title centred on row 0,
# clock at column 69, menus, status line), the DOS shell and back, a DOS command in single-tool
# mode ending with the "Unloading " line and exit code 0, the blackout screen left with a
# password typed in another case, and three wrong passwords ending with exit code 250 and the
# terminal's modes restored.
# Usage: kirvatls_tmux_test.sh PROGRAM
set -uo pipefail
program=$(realpath "$1")
source "$(dirname "$0")/../../scripts/tmux_harness.sh"

# 1. Full mode: title, clock, menus, status line; Alt+Q ends it with code 0 and the caller's
#    screen back.
start
wait_for "Kirvandelstrome Tools & Help"
title_row=$(row 0)
[[ "${title_row:26:28}" == "Kirvandelstrome Tools & Help" ]] || fail "title not centred: [$title_row]"
[[ "${title_row:69:11}" =~ ^[\ 1][0-9]:[0-5][0-9]:[0-5][0-9]\ [ap]m$ ]] || fail "no clock at column 69: [$title_row]"
menu_row=$(row 1)
[[ "$menu_row" == *"File"*"Tools"*"Help"* ]] || fail "menu bar: [$menu_row]"
[[ "$(row 24)" == *"F1 Help"*"ESC Close"* ]] || fail "status line: [$(row 24)]"
keys M-f
wait_for "Backup"
keys Right
wait_for "Math calculator"
screen | grep -qF "Blackout screen" || fail "Tools menu without Blackout screen"
# Esc closes the box, a second Esc leaves the menu bar (apart, so that the two are not read as
# one Alt+Esc).
keys Escape
wait_gone "Math calculator"
sleep 0.3
keys Escape
sleep 0.3
# The DOS shell (Ctrl+D): its line stands alone, the interpreter's prompt comes on the next;
# after exit every view is drawn again.
keys C-d
wait_for "Type EXIT to return..."
screen | grep -qx "Type EXIT to return\.\.\." || fail "the shell's line is not a line of its own: [$(screen | grep -F "Type EXIT")]"
keys "exit" Enter
wait_for "Kirvandelstrome Tools & Help"
wait_for "F1 Help"
keys M-q
wait_file "$work/rc" && [[ "$(cat "$work/rc")" == 0 ]] || fail "Alt+Q exit code $(cat "$work/rc" 2>/dev/null)"
screen | grep -qF "caller screen line" || fail "caller's screen not back"
cmp -s "$work/stty.before" "$work/stty.after" || fail "terminal modes changed after a normal end"

# 2. Single-tool DOS command over the caller's saved screen (KIRVA_SCREEN): typed and run,
#    "Press any key...", then "Unloading " on the bottom row and code 0; the line ends with a
#    line break, so the caller's next output starts on a line of its own below it (the terminal
#    scrolls the caller's screen up by one line for it).
for r in $(seq 0 24); do
  text=$(printf '%-80s' "$(printf 'caller row %02d' "$r")")
  for ((i = 0; i < 80; i++)); do printf '%s\x1e' "${text:i:1}"; done
done > "$work/screen.bin"
export KIRVA_SCREEN="$work/screen.bin"
after_text=after-end start d=h w=r
unset KIRVA_SCREEN
wait_for "Run DOS Program"
[[ "$(row 3)" == "caller row 03" ]] || fail "saved screen row 3: [$(row 3)]"
[[ "$(row 0)" == "caller row 00"*"m" ]] || fail "saved screen row 0 beside the clock: [$(row 0)]"
keys "echo dos-child-ran" Enter
wait_for "Press any key..."
screen | grep -qF "dos-child-ran" || fail "the child's output is not on the screen"
keys x
wait_file "$work/rc" && [[ "$(cat "$work/rc")" == 0 ]] || fail "DOS command exit code $(cat "$work/rc" 2>/dev/null)"
wait_for "after-end"
# (the pane's rows come without trailing blanks)
[[ "$(row 23)" == "Unloading" ]] || fail "the Unloading line: [$(row 23)]"
[[ "$(row 24)" == "after-end" ]] || fail "the caller's next output is not on a line of its own: [$(row 24)]"
# The caller's screen (its first line, then the child's output) is back, one line higher.
[[ "$(row 0)" == "dos-child-ran" ]] || fail "the caller's screen is not back one line up: [$(row 0)]"

# 3. Blackout with a password typed in another case.
start p=Secret
wait_for "Kirvandelstrome Tools & Help"
keys F4
wait_for "F4 Resume"
keys F4
wait_for "Password Validation"
wait_for "You have 3 DENIAL(s) left"
keys "sEcReT"
wait_for "******"
keys Enter
wait_gone "Password Validation"
wait_gone "F4 Resume"
wait_for "F1 Help"
keys M-q
wait_file "$work/rc" && [[ "$(cat "$work/rc")" == 0 ]] || fail "after the accepted password: code $(cat "$work/rc" 2>/dev/null)"

# 4. Three wrong passwords: code 250, the terminal's modes restored.
after_text=after-end start p=Secret
wait_for "Kirvandelstrome Tools & Help"
keys F4
wait_for "F4 Resume"
keys F4
for left in 3 2 1; do
  wait_for "You have $left DENIAL(s) left"
  keys "wrong" Enter
  [[ $left == 1 ]] || wait_for "You have $((left - 1)) DENIAL(s) left"
done
wait_file "$work/rc" && [[ "$(cat "$work/rc")" == 250 ]] || fail "refused password: code $(cat "$work/rc" 2>/dev/null)"
cmp -s "$work/stty.before" "$work/stty.after" || fail "terminal modes not restored after code 250"
# What the caller writes next comes in the terminal's own colours, not in the last one drawn.
wait_for "after-end"
last_sgr=$(tmux -L "$socket" capture-pane -p -e -t t | grep -a "after-end" | sed 's/after-end.*//' |
  grep -ao $'\e\[[0-9;]*m' | tail -1)
[[ "$last_sgr" =~ ^$'\e'\[(0|39|49|39\;49)?m$ ]] || fail "colours left set after code 250: $(printf '%q' "$last_sgr")"

finish "kirvatls tmux checks"
