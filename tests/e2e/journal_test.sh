#!/usr/bin/env bash
# Runs the installed program on an X server of its own and keeps a journal as a student would:
# three measurements with different setups, K and H typed into the fields, then the journal:
# its table copied and read back with xclip, saved as CSV through the real dialog, and its
# replay command run with the installed detector-measure, reading by reading. Then, with the
# journal open beside the main window, a K typed and measured by F5 without leaving the field.
# Every wait is bounded; the program and the X server go on every way out.
# Usage: journal_test.sh PREFIX ARTIFACTS_DIR
set -euo pipefail
prefix=$(realpath "$1") artifacts=$2
source "$(dirname "$0")/x_session.sh"


require_tools Xvfb xdotool xclip import
start_x_server
start_program
close_splash

# Three measurements: the variance with K = 2.5 and H = 40 (the list's first item, as the
# program starts), the false alarm with K = 1.5 and H = 30, the detection with K = 3 and
# H = 120.
enter_values 2.5 40
measure
choose_setup 2
enter_values 1.5 30
measure
choose_setup 3
enter_values 3 120
measure
shot measured

open_journal
shot journal
shot journal-window "$journal_id"
buttons_y=$((journal_height - 23))

# "Копировать" with the newest row selected, as the journal opens: that row alone.
printf 'old text' | clip -i >/dev/null 2>&1
in_journal 52 "$buttons_y"
wait_until 10 "journal's newest row on the clipboard" clipboard_starts_with "№"
[ "$(clip -o | tail -n 1 | cut -f 1,3-5)" = $'3\tВероятность правильного обнаружения\t3\t120' ] ||
    fail "the newest row is not the one selected: $(clip -o | tail -n 1)"
[ "$(clip -o | wc -l)" -eq 2 ] || fail "more than the selected row was copied"

# Ctrl+A in the table, then "Копировать": the whole journal as a table.
printf 'old text' | clip -i >/dev/null 2>&1
in_journal 200 $((buttons_y - 45))
xdo key ctrl+a
in_journal 52 "$buttons_y"
wait_until 10 "journal table on the clipboard" clipboard_starts_with "№"
clip -o >"$artifacts/journal.tsv"
echo "journal as copied:"
cat "$artifacts/journal.tsv"
[ "$(wc -l <"$artifacts/journal.tsv")" -eq 4 ] || fail "the copied table has not 1 + 3 lines"
# Setup, K and H of each row, as chosen and typed; decimal commas.
cut -f 3-5 "$artifacts/journal.tsv" | tail -n 3 >"$work/settings.tsv"
printf '%s\t%s\t%s\n' "Измерение дисперсии" "2,5" "40" "Вероятность ложной тревоги" "1,5" \
    "30" "Вероятность правильного обнаружения" "3" "120" | diff - "$work/settings.tsv" ||
    fail "the journal's setups, K and H are not those of the session"

# "Сохранить…" through the real dialog, with the proposed name.
before=$(window_count)
in_journal 143 "$buttons_y"
wait_until 10 "save dialog" more_windows_than "$before"
wait_until 20 "proposed name Журнал.csv in the focused name field" field_holds "Журнал.csv"
shot save-dialog
xdo key Return
saved="$work/saved/Журнал.csv"
wait_until 10 "file Журнал.csv" test -f "$saved"
wait_until 10 "closing of the save dialog" window_count_is "$before"
cp "$saved" "$artifacts/Журнал.csv"
# UTF-8 with a byte-order mark, then the copied table with semicolons and CRLF line ends.
[ "$(head -c 3 "$saved" | od -An -t x1 | tr -d ' ')" = efbbbf ] || fail "the CSV has no BOM"
tail -c +4 "$saved" | diff - <(sed 's/\t/;/g; s/$/\r/' "$artifacts/journal.tsv") ||
    fail "the CSV file differs from the copied table"

# "Команда проверки", then the command run with the installed tool.
in_journal 257 "$buttons_y"
wait_until 10 "replay command on the clipboard" clipboard_starts_with "detector-measure --seed "
command=$(clip -o)
echo "replay command: $command"
echo "$command" >"$artifacts/replay-command.txt"
read -r -a words <<<"$command"
[ "${#words[@]}" -eq 6 ] || fail "the command has not three measurements: $command"
PATH="$prefix/bin:$PATH" "${words[@]}" >"$artifacts/replay.txt"
cat "$artifacts/replay.txt"
# Each replayed reading shows the journal's row: setup, recorder (variance), trials, counter.
while IFS=$'\t' read -r number _ setup _ _ recorder trials counter _; do
    [ "$number" = "№" ] && continue
    line=$(sed -n "${number}p" "$artifacts/replay.txt")
    [ "$setup" = "Измерение дисперсии" ] || recorder="0,00"
    expected="$setup: регистратор $recorder; количество опытов $trials; счётчик $counter"
    [ "$line" = "$expected" ] || fail "reading $number replays as '$line', not '$expected'"
done <"$artifacts/journal.tsv"
shot replayed

# The journal stays open while the student goes on: K typed into its field and F5 pressed at
# once, without leaving the field, measures with that K. The main window keeps the keyboard, the
# field still holding the typed K, and the journal selects the new row, which "Копировать" takes.
click $((305 + 48 + 60)) $((menu_height + 2 + 32 + 15))
type_over_field 4.5
xdo key F5
wait_until 10 "the typed K in the field that kept the focus" field_holds 4.5
printf 'old text' | clip -i >/dev/null 2>&1
in_journal 52 "$buttons_y"
wait_until 30 "the fourth row on the clipboard" \
    eval '[ "$(clip -o 2>/dev/null | tail -n 1 | cut -f 1)" = 4 ]'
clip -o >"$artifacts/row-4.tsv"
cat "$artifacts/row-4.tsv"
[ "$(tail -n 1 "$artifacts/row-4.tsv" | cut -f 3-5)" = $'Вероятность правильного обнаружения\t4,5\t120' ] ||
    fail "the row measured by F5 does not have the typed K = 4,5"
shot journal-four-rows

# "Выход" ends the program, the journal with it, once told not to save the row measured by F5.
exit_without_saving
echo "journal session passed; screenshots in $artifacts"
