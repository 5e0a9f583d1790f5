#!/usr/bin/env bash
# The calculator and the calendar as single tools of the real kirvatls in a tmux terminal:
# the calendar shows this month with today highlighted and pages forward on +; the calculator
# computes from typed keys; Esc ends each with its "Unloading " line and exit code 0.
# Usage: accessories_tmux_test.sh PROGRAM
set -uo pipefail
program=$(realpath "$1")
source "$(dirname "$0")/../../scripts/tmux_harness.sh"

month_name() { LC_ALL=C date -d "$1" +%B; }
this_month=$(month_name "$(date +%Y-%m-01)")
next_month=$(month_name "$(date +%Y-%m-01) + 1 month")
today=$(date +%-d)

start d=h w=c
wait_for "$this_month"
# Today's cell (the number and the blank after it, cut at the right edge on a Saturday) has a
# colour of its own: an escape sequence right before it and right after it.
printf -v day_cell '%2d' "$today"
screen_colours | grep -qE $'\e\\[[0-9;]*m'"${day_cell} ?"$'\e' || fail "today ($today) is not highlighted"
keys +
wait_for "$next_month"
keys Escape
wait_file "$work/rc" && [[ "$(exit_code)" == 0 ]] || fail "calendar exit code $(exit_code)"
[[ "$(row 23)" == "Unloading Calendar..." ]] || fail "last line after the calendar: [$(row 23)]"

start d=h w=m
wait_for "Calculator"
keys "12+7" Enter
wait_for " 19 "
keys Escape
wait_file "$work/rc" && [[ "$(exit_code)" == 0 ]] || fail "calculator exit code $(exit_code)"
[[ "$(row 23)" == "Unloading Calculator..." ]] || fail "last line after the calculator: [$(row 23)]"

finish "calculator and calendar tmux checks"
