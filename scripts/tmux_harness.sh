# Shared steps of the tests that run a program for real in a tmux terminal. Source it, set
# `program` to the program's path, then use start/keys/wait_for...; `finish` ends the test.
# Every test gets its own tmux server and work directory, both removed on exit.
work=$(mktemp -d)
# Process numbers come round again on a busy machine, so the socket's name carries more than ours.
socket="kirva-test-$$-$RANDOM-$(date +%s%N)"
failures=0
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
screen() { tmux -L "$socket" capture-pane -p -t t; }
# The screen with its colours as escape sequences.
screen_colours() { tmux -L "$socket" capture-pane -e -p -t t; }
row() { screen | sed -n "$(($1 + 1))p"; }
keys() { tmux -L "$socket" send-keys -t t "$@"; }
# Waits (up to 20 s) until the screen shows the text.
wait_for() {
  for _ in $(seq 200); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "never saw: $1"
  screen
  return 1
}
wait_gone() {
  for _ in $(seq 200); do
    screen | grep -qF -- "$1" || return 0
    sleep 0.1
  done
  fail "still shows: $1"
  return 1
}
wait_file() {
  for _ in $(seq 200); do
    [[ -s "$1" ]] && return 0
    sleep 0.1
  done
  fail "program did not end"
  return 1
}
# Starts the program with arguments in a fresh 80 x 25 terminal in $work (`cols` and `rows` set
# another size); the exit code goes to $work/rc and the terminal's modes before and after to
# $work/stty.before and stty.after. A text in `after_text` is written when the program has ended,
# as its caller's next output; `program_env` (such as "env COMSPEC=/bin/bash") goes before the
# program's name.
start() {
  tmux -L "$socket" kill-server 2>/dev/null
  rm -f "$work/rc" "$work/stty.before" "$work/stty.after"
  cat > "$work/run.sh" <<EOS
cd "$work"
stty -g > "$work/stty.before"
printf 'caller screen line\n'
${program_env:-} "$program" $*
echo \$? > "$work/rc.tmp"
printf '%s' '${after_text:-}'
stty -g > "$work/stty.after"
mv "$work/rc.tmp" "$work/rc"
sleep 600
EOS
  # On a loaded machine a new server can fail to come up (or a client can still meet the one just
  # killed): the session is made again until it is there.
  for attempt in 1 2 3 4 5; do
    tmux -L "$socket" -f /dev/null new-session -d -s t -x "${cols:-80}" -y "${rows:-25}" \
      "env TERM=xterm-256color LANG=C.UTF-8 COMSPEC= bash --norc --noprofile $work/run.sh" && \
      tmux -L "$socket" has-session -t t 2>/dev/null && return 0
    echo "tmux did not start (attempt $attempt), trying again"
    tmux -L "$socket" kill-server 2>/dev/null
    sleep 1
  done
  fail "tmux did not start"
}
exit_code() { cat "$work/rc" 2>/dev/null; }
finish() {
  if ((failures > 0)); then
    echo "$failures failure(s)"
    exit 1
  fi
  echo "${1:-tmux checks} passed"
  exit 0
}
