#!/usr/bin/env bash
# Runs the installed program on an X server of its own and follows the lab manual as a student
# would: F1 opens it, the contents lead to task 2, its link «Выполнить в программе» asks for the
# variant (none is set yet) and sets the bench up for variant 7's task 2; a measurement then
# shows in the journal with that setup, K and H, which the copied journal proves.
# Every wait is bounded; the program and the X server go on every way out.
# Usage: manual_test.sh PREFIX ARTIFACTS_DIR
set -euo pipefail
prefix=$(realpath "$1") artifacts=$2
manual_title="Методические указания"
source "$(dirname "$0")/x_session.sh"


require_tools Xvfb xdotool xclip import
start_x_server
start_program
close_splash

# F1 in the main window: the manual opens, at the top left of a screen without a window manager.
click 400 300
xdo key F1
wait_until 10 "manual window" find_window "$manual_title"
manual_x=$X manual_y=$Y
shot manual

# «4.2. Задание 2» from the contents by the keyboard: the 18th line of the contents.
xdo mousemove $((manual_x + 100)) $((manual_y + 18)) click 1
for _ in $(seq 17); do xdo key Down; done
xdo key Return
sleep 0.5
shot task2

# The task's link stands on the line below its heading, which is now at the top of the text.
before=$(window_count)
xdo mousemove $((manual_x + 400)) $((manual_y + 44)) click 1
wait_until 10 "question for the variant" more_windows_than "$before"
shot variant-question
type_over_field 7
xdo key Return
wait_until 10 "closing of the variant question" window_count_is "$before"
shot bench-set

# Variant 7's task 2: the false-alarm setup at K = 4 from H = 40; the main window is in front.
measure
shot measured
open_journal
shot journal "$journal_id"
printf 'old text' | clip -i >/dev/null 2>&1
xdo mousemove $((journal_x + 52)) $((journal_y + journal_height - 23)) click 1
wait_until 10 "journal table on the clipboard" clipboard_starts_with "№"
clip -o >"$artifacts/journal.tsv"
cat "$artifacts/journal.tsv"
[ "$(wc -l <"$artifacts/journal.tsv")" -eq 2 ] || fail "the journal has not one row"
printf '%s\t%s\t%s\n' "Вероятность ложной тревоги" "4" "40" |
    diff - <(tail -n 1 "$artifacts/journal.tsv" | cut -f 3-5) ||
    fail "the measurement was not made with variant 7's task 2 setup, K and H"

exit_without_saving
echo "manual session passed; screenshots in $artifacts"
