#!/usr/bin/env bash
# The terminal backend in a real terminal (tmux): box characters shown as Unicode, the BIOS
# codes of F1, Shift+Tab, Ctrl+F5 (a status key: command 6) and Alt+X (quits), a mouse click,
# and the terminal modes restored on exit. Usage: terminal_tmux_test.sh PATH_TO_textui_demo
set -u
demo=$1
command -v tmux >/dev/null || { echo "tmux missing: skipped"; exit 77; }
work=$(mktemp -d)
sock="kirva_textui_$$"
trap 'tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT

fail() { echo "FAIL: $*"; echo "--- screen:"; cat "$work/screen" 2>/dev/null; exit 1; }
screen() { tmux -L "$sock" capture-pane -p -t t > "$work/screen"; }
# Waits (at most 30 s, for a loaded machine) until the screen shows the text.
expect() {
  for _ in $(seq 300); do
    screen
    grep -qF -- "$1" "$work/screen" && return 0
    sleep 0.1
  done
  fail "the screen never showed '$1'"
}

tmux -L "$sock" -f /dev/null new-session -d -s t -x 100 -y 30 \
  "env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=tmux-256color '$demo'; echo EXIT=\$? > '$work/exit'; stty -a > '$work/stty'; echo DONE; sleep 60"
expect "utf8 yes"
expect "╔═[■]"
expect "║ utf8"
expect "░░"
tmux -L "$sock" send-keys -t t F1
expect "key 3B00"
tmux -L "$sock" send-keys -t t BTab
expect "key 0F00"
tmux -L "$sock" send-keys -t t C-F5
expect "command 6"
tmux -L "$sock" send-keys -t t Escape
expect "key 011B"
# A left click at column 10, row 5 (0-based), as the terminal reports it.
tmux -L "$sock" send-keys -t t -l $'\e[<0;11;6M\e[<0;11;6m'
expect "mouse down 10 5 button 1"
expect "mouse up 10 5 button 1"
# A child program: the terminal is handed over and taken back, the screen drawn again. The
# interrupt the child sends to its group is the child's; Ctrl+C answers "Press any key...".
tmux -L "$sock" send-keys -t t F9
expect "Press any key..."
tmux -L "$sock" send-keys -t t C-c
expect "child exit 130 key"
expect "╔═[■]"

# Resizing: a larger screen is used whole, a smaller one than 80 x 25 shows a notice until it
# grows again.
tmux -L "$sock" resize-window -t t -x 120 -y 40
for _ in $(seq 300); do screen; [ "$(sed -n 40p "$work/screen" | grep -c 'Alt+X Exit')" = 1 ] && break; sleep 0.1; done
[ "$(sed -n 40p "$work/screen" | grep -c 'Alt+X Exit')" = 1 ] || fail "status line not on row 40 after the resize"
tmux -L "$sock" resize-window -t t -x 70 -y 20
expect "The screen needs at least 80 x 25 (now 70 x 20)."
tmux -L "$sock" resize-window -t t -x 100 -y 30
expect "mouse up 10 5 button 1"
tmux -L "$sock" send-keys -t t M-x
expect "DONE"
grep -q "EXIT=0" "$work/exit" || fail "exit code: $(cat "$work/exit")"
grep -qF "textui_demo: ended" "$work/screen" || fail "no end line"
# Modes restored: echo and canonical input again.
grep -qE '(^| )echo( |$)' "$work/stty" || fail "echo not restored: $(cat "$work/stty")"
grep -qE '(^| )icanon( |$)' "$work/stty" || fail "icanon not restored"

# Without a terminal: one line and exit code 1.
"$demo" </dev/null >"$work/noterm" 2>&1
rc=$?
[ "$rc" = 1 ] || fail "without a terminal the exit code was $rc"
[ "$(wc -l < "$work/noterm")" = 1 ] || fail "without a terminal: $(cat "$work/noterm")"

# A lost terminal (the pane goes away) ends the program.
tmux -L "$sock" new-window -d -t t -n lost "echo \$\$ > '$work/pid'; exec '$demo'"
for _ in $(seq 300); do [ -s "$work/pid" ] && break; sleep 0.1; done
pid=$(cat "$work/pid")
sleep 0.3
tmux -L "$sock" kill-window -t t:lost
for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { kill -9 "$pid"; fail "the program outlived its terminal"; }

# A termination signal from outside: the program ends and leaves the terminal as it found it.
tmux -L "$sock" new-window -d -t t -n term "env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=tmux-256color '$demo' </dev/tty & echo \$! > '$work/pid2'; wait; stty -a > '$work/stty2'; sleep 60"
for _ in $(seq 300); do
  tmux -L "$sock" capture-pane -p -t t:term > "$work/screen"
  grep -qF "utf8 yes" "$work/screen" && break
  sleep 0.1
done
grep -qF "utf8 yes" "$work/screen" || fail "the demo did not start in the second window"
kill -TERM "$(cat "$work/pid2")"
for _ in $(seq 300); do [ -s "$work/stty2" ] && break; sleep 0.1; done
grep -qE '(^| )echo( |$)' "$work/stty2" || fail "echo not restored after SIGTERM"
echo "terminal test passed"
