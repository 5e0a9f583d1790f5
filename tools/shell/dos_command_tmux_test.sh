#!/usr/bin/env bash
# kirvatls as a new user meets it, in a tmux terminal: the Run DOS command dialog after its
# history list (the focus is back on the line), children's output on fresh lines below the last
# "Press any key...", a COMSPEC naming a host shell (the line goes with -c), EXIT ending the DOS
# shell, and a terminal smaller than 80 x 25 (the notice says how to leave; Esc, Alt+Q and
# Ctrl+C leave with the terminal's modes restored).
# Usage: dos_command_tmux_test.sh PROGRAM
set -uo pipefail
program=$(realpath "$1")
source "$(dirname "$0")/../../scripts/tmux_harness.sh"

open_run_dialog() {
  keys M-t
  wait_for "Run DOS command"
  keys r
  wait_for "Run DOS Program"
}
# The screen rows (1-based) whose text is exactly the argument.
rows_of() { screen | grep -nx -- "$1" | cut -d: -f1 | tr '\n' ' '; }

# 1. History list, then fresh lines for each child: ls, a key, then echo hi from the history's
#    neighbour line; every output stands on its own line.
program_env="env SHELL=/bin/sh" start
wait_for "Kirvandelstrome Tools & Help"
open_run_dialog
keys "echo first-run" Enter
wait_for "Press any key..."
keys x
wait_for "F1 Help"
open_run_dialog
keys Down
sleep 0.5
keys Enter
sleep 0.3
# The line shows the chosen text and has the focus: typed letters go into it, Enter runs it.
keys End " again"
sleep 0.2
keys Enter
wait_for "first-run again"
wait_for "Press any key..."
[[ -n "$(rows_of "first-run")" ]] || fail "first output not on a line of its own: $(screen | grep -F first-run)"
[[ -n "$(rows_of "first-run again")" ]] || fail "second output not on a line of its own: $(screen | grep -F first-run)"
[[ "$(screen | grep -c 'Press any key\.\.\.')" == 2 ]] || fail "the first prompt was written over: $(screen | grep -F 'any key')"
keys x
wait_for "F1 Help"
# Esc out of the list: the line keeps the focus too.
open_run_dialog
keys Down
sleep 0.5
keys Escape
sleep 0.3
keys "echo typed-after-esc" Enter
wait_for "typed-after-esc"
wait_for "Press any key..."
keys x
wait_for "F1 Help"
# The DOS shell's line comes below the last prompt; EXIT in capitals ends the shell.
keys C-d
wait_for "Type EXIT to return..."
[[ -n "$(rows_of "Type EXIT to return...")" ]] || fail "the shell's line is written over: $(screen | grep -F 'EXIT')"
[[ "$(screen | grep -c 'Press any key\.\.\.')" == 3 ]] || fail "a prompt was written over by the shell's line"
keys "EXIT" Enter
wait_for "F1 Help"
keys M-q
wait_file "$work/rc" && [[ "$(exit_code)" == 0 ]] || fail "exit code $(exit_code)"

# 2. COMSPEC naming bash: the line runs with -c; EXIT ends bash as exit does.
program_env="env COMSPEC=/bin/bash" start
wait_for "Kirvandelstrome Tools & Help"
open_run_dialog
keys "echo hi" Enter
wait_for "Press any key..."
[[ -n "$(rows_of "hi")" ]] || fail "COMSPEC=/bin/bash: $(screen | grep -F 'hi')"
keys x
wait_for "F1 Help"
keys C-d
wait_for "Type EXIT to return..."
sleep 0.5
keys "EXIT" Enter
wait_for "F1 Help"
keys M-q
wait_file "$work/rc" && [[ "$(exit_code)" == 0 ]] || fail "exit code $(exit_code)"

# 3. A terminal of 60 x 20: the notice and how to leave; each of the three keys ends the program
#    with code 0 and the terminal's modes as they were.
for key in Escape M-q C-c; do
  cols=60 rows=20 start
  wait_for "The screen needs at least 80 x 25 (now 60 x 20)."
  wait_for "Esc, Alt+Q or Ctrl+C to leave"
  sleep 0.3
  keys "$key"
  wait_file "$work/rc" && [[ "$(exit_code)" == 0 ]] || fail "$key in a small terminal: exit code $(exit_code)"
  cmp -s "$work/stty.before" "$work/stty.after" || fail "$key in a small terminal: terminal modes changed"
  screen | grep -qF "caller screen line" || fail "$key in a small terminal: caller's screen not back"
done

finish "kirvatls DOS command tmux checks"
