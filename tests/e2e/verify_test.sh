#!/usr/bin/env bash
# The teacher's check end to end with the installed programs: two students' journals (written by
# make_journal.sh in the journal's format), one of them opened in LibreOffice and saved back as
# CSV, then `detector-measure verify` on the re-saved file (every row matches), on a copy with one
# reading changed by hand (that row alone does not match), on a copy with a quote typed into a
# cell (as many rows as LibreOffice shows), on unreadable files (exit 2), and the
# window «Проверка журнала» checking two files on an X server of its own: each file's rows copied
# and read back with xclip, the mismatch filter, the students' table saved, with screenshots.
# Usage: verify_test.sh PREFIX SOURCE_DIR ARTIFACTS_DIR
set -euo pipefail
prefix=$(realpath "$1") source_dir=$2 artifacts=$3
source "$(dirname "$0")/x_session.sh"
measure_tool="$prefix/bin/detector-measure"
verify_title="Проверка журнала"

require_tools soffice Xvfb xdotool xclip import
start_x_server
journals="$work/saved"

# ---- two students' journals, one saved back by a spreadsheet ----
bash "$source_dir/tests/e2e/make_journal.sh" "$measure_tool" 1797087786 5 \
    "Иванов Иван" "ФР-21" 7 >"$journals/ivanov.csv"
bash "$source_dir/tests/e2e/make_journal.sh" "$measure_tool" 1797087786 2 \
    "Петров Пётр" "ФР-21" 8 >"$journals/petrov.csv"
# LibreOffice reads the journal as a Russian spreadsheet does and writes it back with ';'; a
# profile of its own, made by the first conversion.
office() {
    HOME="$work/office" LANG=ru_RU.UTF-8 timeout 120 soffice --headless --norestore "$@" \
        >>"$artifacts/soffice.log" 2>&1
}
mkdir -p "$work/office" "$work/ods" "$work/back"
office --infilter=CSV:59,34,76,1,,1049 --convert-to ods --outdir "$work/ods" \
    "$journals/ivanov.csv"
office --convert-to 'csv:Text - txt - csv (StarCalc):59,34,76' --outdir "$work/back" \
    "$work/ods/ivanov.ods"
resaved="$work/back/ivanov.csv"
cp "$resaved" "$artifacts/ivanov-resaved.csv"
[ "$(head -c 3 "$resaved" | od -An -t x1 | tr -d ' ')" != efbbbf ] ||
    fail "the spreadsheet kept the BOM, so the re-save is not what a teacher gets"
grep -q $'\r' "$resaved" && fail "the spreadsheet kept CRLF"

# verify_run NAME ARGS...: runs verify, keeping its output, error and status in the artifacts.
verify_run() {
    local name=$1 status=0
    shift
    "$measure_tool" verify "$@" >"$artifacts/$name.out" 2>"$artifacts/$name.err" || status=$?
    echo "$status" >"$artifacts/$name.status"
}
status_of() { cat "$artifacts/$1.status"; }
count_of() { grep -c "$2" "$artifacts/$1.out" || true; }

verify_run resaved --rows "$resaved"
[ "$(status_of resaved)" = 0 ] || fail "verify of the re-saved journal exited $(status_of resaved)"
[ "$(count_of resaved ': совпадает')" = 6 ] || fail "not every row of the re-saved journal matches"

# One reading changed by hand: the counter of row 2 (false alarms, 1000 trials).
changed="$work/back/ivanov-changed.csv"
awk -F';' -v OFS=';' '$1 == 2 { $8 = $8 + 1 } { print }' "$resaved" >"$changed"
verify_run changed "$changed"
[ "$(status_of changed)" = 1 ] || fail "verify of the changed journal exited $(status_of changed)"
[ "$(count_of changed 'не совпадает')" = 1 ] || fail "more or fewer than one row does not match"
grep -q '^  № 2 (строка 3): не совпадает — счётчик: в журнале ' "$artifacts/changed.out" ||
    fail "row 2 is not the one that does not match"

# A quote typed at the end of a cell is an ordinary character to a spreadsheet: verify reads as
# many rows as LibreOffice shows and finds the edited row after it.
quoted="$work/back/ivanov-quoted.csv"
awk -F';' -v OFS=';' 'NR == 4 { $22 = $22 " ok\"" } NR == 5 { $6 = "700,00" } { print }' \
    "$journals/ivanov.csv" >"$quoted"
mkdir -p "$work/shown"
office --infilter=CSV:59,34,76,1,,1049 \
    --convert-to 'csv:Text - txt - csv (StarCalc):9,34,76,1,,0,true' --outdir "$work/shown" "$quoted"
shown_rows=$(($(wc -l <"$work/shown/ivanov-quoted.csv") - 1))
verify_run quoted "$quoted"
[ "$(status_of quoted)" = 1 ] || fail "verify of the journal with a quote exited $(status_of quoted)"
grep -q "; строк $shown_rows, проверено $shown_rows," "$artifacts/quoted.out" ||
    fail "verify did not read the $shown_rows rows that LibreOffice shows"
grep -q '^  № 4 (строка 5): не совпадает — регистратор: в журнале 700,00, при повторе ' \
    "$artifacts/quoted.out" || fail "the row after the quote is not the one that does not match"

# Unreadable files are named on stderr, exit 2, and the others are still checked.
printf '\x89PNG\r\n\x1a\n\0\0' >"$work/picture.csv"
verify_run unreadable --rows "$work/missing.csv" "$work/picture.csv" "$resaved"
[ "$(status_of unreadable)" = 2 ] || fail "verify of unreadable files exited $(status_of unreadable)"
grep -q 'missing.csv: нет такого файла' "$artifacts/unreadable.err" || fail "no line for the missing file"
grep -q 'picture.csv: двоичный файл' "$artifacts/unreadable.err" || fail "no line for the binary file"
[ "$(count_of unreadable ': совпадает')" = 6 ] || fail "the readable file was not checked"

# Both students' files made from the same seed: their first rows start from the same generator
# states, so each student's line names the other's journal as a copy; the same seed in files of
# different students is still a warning.
verify_run both --json "$journals/ivanov.csv" "$journals/petrov.csv"
[ "$(status_of both)" = 1 ] || fail "verify of both journals exited $(status_of both)"
grep -q '"type":"student","file":"[^"]*ivanov.csv".*"verdict":"copy","text":"копия журнала Петров Пётр (3 из 6 строк)"' \
    "$artifacts/both.out" || fail "Иванов's line does not name the copy"
[ "$(count_of both '"type":"row"')" = 9 ] || fail "not one JSON object a row"
grep -q '"type":"warning","text":"начальное значение 1797087786 в файлах разных студентов' \
    "$artifacts/both.out" || fail "no warning about the same seed"

# ---- the window checks the re-saved and the changed journal ----
cp "$resaved" "$journals/resaved.csv"
cp "$changed" "$journals/changed.csv"
start_program
close_splash
open_menu "$ANALYSIS_MENU"
xdo key Down Down Down Return
wait_until 10 "window '$verify_title'" find_window "$verify_title"
verify_x=$X verify_y=$Y
shot verify-window
# «Открыть…», the first button of the top row.
before=$(window_count)
xdo mousemove $((verify_x + 50)) $((verify_y + 24)) click 1
wait_until 10 "open dialog" more_windows_than "$before"
shot open-dialog
# Qt's own dialog opens in the program's folder with the name field focused.
xdo type --delay 40 '"resaved.csv" "changed.csv"'
xdo key Return
wait_until 10 "closing of the open dialog" window_count_is "$before"

# «Копировать» (the fifth button) copies the rows of the file selected in the students' table:
# the first file checked, until the check has ended.
copy_rows() { xdo mousemove $((verify_x + 500)) $((verify_y + 24)) click 1; }
copied_lines() {
    copy_rows
    [ "$(clip -o 2>/dev/null | wc -l)" = "$1" ]
}
wait_until 60 "the re-saved journal's six rows copied" copied_lines 7
clip -o >"$artifacts/resaved-rows.tsv"
[ "$(grep -c $'\tсовпадает\t' "$artifacts/resaved-rows.tsv")" = 6 ] ||
    fail "not every row of the re-saved journal matches"
# The students' table is in the order of the files' names: changed.csv on its first line.
xdo mousemove $((verify_x + 50)) $((verify_y + 89)) click 1
wait_until 10 "the changed journal's rows copied" copied_lines 7
clip -o >"$artifacts/changed-rows.tsv"
[ "$(grep -c $'\tсовпадает\t' "$artifacts/changed-rows.tsv")" = 5 ] || fail "not 5 rows match"
grep -q $'^2\t3\tне совпадает\tсчётчик: в журнале ' "$artifacts/changed-rows.tsv" ||
    fail "the changed row is not the one that does not match in the window"
# «только расхождения» leaves that row alone: from «Копировать», clicked last, Tab goes to the
# students' table and then to it.
xdo key Tab Tab space
wait_until 10 "the mismatch alone copied" copied_lines 2
shot students

# «Сохранить таблицу…» writes the students' table where the save dialog is told.
before=$(window_count)
xdo mousemove $((verify_x + 380)) $((verify_y + 24)) click 1
wait_until 10 "save dialog" more_windows_than "$before"
xdo key ctrl+a
xdo type --delay 40 "$artifacts/grades.csv"
xdo key Return
wait_until 10 "closing of the save dialog" window_count_is "$before"
wait_until 10 "the saved table" test -s "$artifacts/grades.csv"
[ "$(wc -l <"$artifacts/grades.csv")" = 3 ] || fail "the table has not a header and two lines"
grep -q '^changed.csv;Иванов Иван;ФР-21;7;' "$artifacts/grades.csv" ||
    fail "the table has no line for changed.csv"
# Ended here rather than by the cleanup, so that its status file is written before the folder
# goes.
kill "$app_pid"
wait_until 10 "end of the program" program_ended
app_pid=""
echo "PASS"
