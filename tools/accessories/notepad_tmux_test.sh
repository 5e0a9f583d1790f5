#!/usr/bin/env bash
# The notepad in the real kirvatls in a tmux terminal. Single-tool mode (d=h w=n): typing, the
# Ctrl+K and Ctrl+Q commands, F3 opens a host file whose lines end in LF alone, F2 saves it
# (checked byte for byte, with the old version in the .BAK file), host names DOS cannot hold
# (meeting-notes.txt, my.notes.txt) open under their aliases and a UTF-8 file decoded, all saved
# in their own form; Save as ro2.txt makes ro2.txt; Ctrl+Q Esc only ends the prefix; Esc asks to
# save and ends with
# "Unloading Note Pad...". Full mode: Tools > Note pad opens one window and brings it back to
# the front when asked again.
# Usage: notepad_tmux_test.sh PROGRAM
set -uo pipefail
program=$(realpath "$1")
source "$(dirname "$0")/../../scripts/tmux_harness.sh"

printf 'alpha\nbeta\n' > "$work/note.txt"
printf 'CR LF\r\nfile\r\n' > "$work/dos.txt"
printf 'agenda\n' > "$work/meeting-notes.txt"
printf 'notes\n' > "$work/my.notes.txt"
printf 'Gr\xc3\xbc\xc3\x9fe\n' > "$work/gruss.txt"

start d=h w=n
wait_for "Untitled"
[[ "$(row 3)" == *"File  Edit  Search  Options"* ]] || fail "menu bar row: [$(row 3)]"
keys "first line" Enter "second"
wait_for " 2:7 "
# Ctrl+Q R: text start; Ctrl+K T: select the word there (into the clipboard); Ctrl+Q C: text
# end; Ctrl+K C: paste.
keys C-q r
wait_for " 1:1 "
keys C-k t C-q c C-k c
wait_for "secondfirst"
# Ctrl+K 1 marks the place, Ctrl+Q 1 comes back to it.
keys C-q r Right Right Right C-k 1 C-q c
wait_for " 2:12 "
keys C-q 1
wait_for " 1:4 "

# F3 replaces the text by the chosen file, line by line.
keys F3
wait_for "Edit A File"
keys "note.txt" Enter
wait_for "\\NOTE.TXT "  # the title, not the file list
[[ "$(row 4)" == "║alpha "* && "$(row 5)" == "║beta "* ]] || fail "the LF file is not line by line: [$(row 4)] [$(row 5)]"
keys "new " F2
wait_gone "═MW═"  # the modified mark goes once saved
sleep 0.3
[[ "$(od -An -c "$work/note.txt" | tr -d ' \n')" == 'newalpha\nbeta\n' ]] ||
  fail "note.txt after F2: $(od -An -c "$work/note.txt")"
cmp -s "$work/note.bak" <(printf 'alpha\nbeta\n') || fail "note.bak does not hold the first version"

# A long host name is listed under its alias, opens, and is saved under its own name.
keys F3
wait_for "Edit A File"
wait_for "MEETIN~1.TXT"
keys "meetin~1.txt" Enter
wait_for "\\MEETIN~1.TXT "
keys "x" F2
wait_gone "═MW═"
sleep 0.3
cmp -s "$work/meeting-notes.txt" <(printf 'xagenda\n') || fail "meeting-notes.txt after F2: $(od -An -c "$work/meeting-notes.txt")"
cmp -s "$work/meetin~1.bak" <(printf 'agenda\n') || fail "no meetin~1.bak with the first version: $(ls "$work")"
[[ ! -e "$work/MEETIN~1.TXT" ]] || fail "the save made a file under the alias"

# So is a name with more than one dot; Save as with a typed name makes the file in that case.
keys F3
wait_for "Edit A File"
wait_for "MYNOTE~1.TXT"
keys "mynote~1.txt" Enter
wait_for "\\MYNOTE~1.TXT "
[[ "$(row 4)" == "║notes "* ]] || fail "my.notes.txt not shown: [$(row 4)]"
keys "y" F2
wait_gone "═MW═"
sleep 0.3
cmp -s "$work/my.notes.txt" <(printf 'ynotes\n') || fail "my.notes.txt after F2: $(od -An -c "$work/my.notes.txt")"
cmp -s "$work/mynote~1.bak" <(printf 'notes\n') || fail "no mynote~1.bak with the first version: $(ls "$work")"
[[ ! -e "$work/MYNOTE~1.TXT" ]] || fail "the save made a file under the alias"
keys M-f
wait_for "Save as"
keys a
wait_for "Save file as"
keys "ro2.txt" Enter
wait_for "\\RO2.TXT "
sleep 0.3
cmp -s "$work/ro2.txt" <(printf 'ynotes\n') || fail "ro2.txt after Save as: $(ls "$work")"
[[ ! -e "$work/RO2.TXT" ]] || fail "Save as made RO2.TXT"

# A UTF-8 file shows its letters; what is typed is saved in UTF-8 too.
keys F3
wait_for "Edit A File"
keys "gruss.txt" Enter
wait_for "\\GRUSS.TXT "
wait_for "Grüße"
keys End " é" F2
wait_gone "═MW═"
sleep 0.3
cmp -s "$work/gruss.txt" <(printf 'Gr\xc3\xbc\xc3\x9fe \xc3\xa9\n') || fail "gruss.txt after F2: $(od -An -tx1 "$work/gruss.txt")"
cmp -s "$work/gruss.bak" <(printf 'Gr\xc3\xbc\xc3\x9fe\n') || fail "gruss.bak: $(od -An -tx1 "$work/gruss.bak")"

# Ctrl+Q then Esc only ends the prefix: no save question, and r is typed.
keys C-q Escape
sleep 0.5  # apart from the Esc, or the terminal reads Alt+R
keys r
wait_for "Grüße ér"
screen | grep -qF "has been" && fail "Esc after Ctrl+Q asked to save"
keys BSpace

# A CR LF file goes back byte for byte.
keys F3
wait_for "Edit A File"
keys "dos.txt" Enter
wait_for "\\DOS.TXT "
keys "!" BSpace F2
sleep 0.5
cmp -s "$work/dos.txt" <(printf 'CR LF\r\nfile\r\n') || fail "dos.txt changed: $(od -An -c "$work/dos.txt")"

# Esc asks to save the modified text; Yes saves and the notepad ends.
keys "x"
wait_for "═MW═"
keys Escape
wait_for "has been"
keys y
wait_file "$work/rc" && [[ "$(exit_code)" == 0 ]] || fail "notepad exit code $(exit_code)"
[[ "$(row 23)" == "Unloading Note Pad..." ]] || fail "last line after the notepad: [$(row 23)]"
cmp -s "$work/dos.txt" <(printf 'xCR LF\r\nfile\r\n') || fail "dos.txt after Esc, Yes: $(od -An -c "$work/dos.txt")"

# Full mode: Tools > Note pad, a calculator over it, then Tools > Note pad brings it back.
start
wait_for "Kirvandelstrome Tools"
keys M-t
wait_for "Note pad"
keys n
wait_for "Untitled"
keys M-t
wait_for "Math calculator"
keys m
wait_for "Calculator"
keys M-t
wait_for "Note pad"
keys n
sleep 0.5
[[ "$(screen | grep -o Untitled | wc -l)" == 1 ]] || fail "more than one notepad: $(screen)"
[[ "$(screen | grep -F Untitled)" == *"╔"*"Untitled"* ]] || fail "the notepad is not in front: $(screen)"
keys M-q
wait_file "$work/rc" && [[ "$(exit_code)" == 0 ]] || fail "full mode exit code $(exit_code)"

finish "notepad tmux checks"
