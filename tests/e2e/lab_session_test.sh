#!/usr/bin/env bash
# Runs the installed program on an X server of its own for a whole lab as a student hands it in:
# started with a seed, the student's name, group and variant; three bench measurements; one
# run of each kind of the analysis window; the journal saved as CSV through the real dialog.
# Then every row is replayed from the saved file alone by its own command with the installed
# detector-measure, and the result compared with the row. Every wait is bounded.
# Usage: lab_session_test.sh PREFIX ARTIFACTS_DIR
set -euo pipefail
prefix=$(realpath "$1") artifacts=$2
analysis_title="Анализ обнаружителя"
source "$(dirname "$0")/x_session.sh"

# A name that a spreadsheet would run as a formula: the files must hold it as text.
seed=2024 student="=1+1" group="Р-31" variant=7
text_mark=$'\u2060'

# Places in the analysis window, as analysis_test.sh has them.
TAB_CURVE=197 TAB_Y=24
DIST_RUNS=400 DIST_SEED=633 DIST_Y=57
CURVE_KIND=290 CURVE_CHOICE_Y=57
CURVE_RUNS=636 CURVE_SEED=870 CURVE_Y=85
BUTTONS_Y=646 RUN=61


# run_and_wait SEED_X SEED_Y N: runs the tab and waits until its seed field shows the session's
# seed for run N + 1, which it shows once run N has completed.
run_and_wait() {
    in_analysis "$RUN" "$BUTTONS_Y"
    in_analysis "$1" "$2"
    wait_until 60 "end of analysis run $3" field_holds $((seed + $3 + 1))
}

# next_curve_kind: the next item of the characteristics' list, chosen in its drop-down list.
next_curve_kind() {
    local before
    before=$(window_count)
    in_analysis "$CURVE_KIND" "$CURVE_CHOICE_Y"
    wait_until 10 "the list of curves" more_windows_than "$before"
    xdo key Down Return
    wait_until 10 "closing of the list of curves" window_count_is "$before"
}

require_tools Xvfb xdotool xclip import
start_x_server
start_program --seed "$seed" --student "$student" --group "$group" --variant "$variant"
close_splash

enter_values 2.5 40
measure
choose_setup 2
enter_values 1.5 30
measure
choose_setup 3
enter_values 3 120
measure

# "Анализ" > "Анализ обнаружителя…": run 1 is the distribution, runs 2 to 5 the four
# characteristics, each with the seed the window proposes.
open_menu "$ANALYSIS_MENU"
xdo key Down Down Return
wait_until 10 "analysis window" find_window "$analysis_title"
analysis_id=$ID analysis_x=$X analysis_y=$Y
in_analysis "$DIST_SEED" "$DIST_Y"
wait_until 5 "seed of run 1 in the field" field_holds $((seed + 1))
set_runs() {
    in_analysis "$1" "$2"
    type_over_field "$3"
}
set_runs "$DIST_RUNS" "$DIST_Y" 5
run_and_wait "$DIST_SEED" "$DIST_Y" 1
shot distribution
in_analysis "$TAB_CURVE" "$TAB_Y"
set_runs "$CURVE_RUNS" "$CURVE_Y" 2
run_and_wait "$CURVE_SEED" "$CURVE_Y" 2
for run in 3 4 5; do
    next_curve_kind
    run_and_wait "$CURVE_SEED" "$CURVE_Y" "$run"
    shot "characteristic-$run"
done

# The analysis window goes down out of the way; the journal opens below the main menu bar.
xdo windowmove "$analysis_id" 0 740
wait_until 5 "analysis window moved down" eval 'find_window "$analysis_title" && [ "$Y" -ge 740 ]'
open_journal
shot journal-window "$journal_id"
buttons_y=$((journal_height - 23))

save_journal "Журнал — $student, $group, вариант $variant.csv"

# "Команда проверки": who, the bench's one command, then the five series commands.
in_journal 257 "$buttons_y"
wait_until 10 "replay text on the clipboard" clipboard_starts_with "# Студент"
clip -o >"$artifacts/replay-text.txt"
echo "replay text:"
cat "$artifacts/replay-text.txt"
[ "$(head -n 1 "$artifacts/replay-text.txt")" = "# Студент: $student; группа: $group; вариант: $variant" ] ||
    fail "the replay text does not name the student"
[ "$(grep -c '^detector-measure series ' "$artifacts/replay-text.txt")" -eq 5 ] ||
    fail "the replay text has not five series lines"

# Every row from the file alone: 8 rows, each with the student, and its own command replayed.
tail -c +4 "$saved" | tr -d '\r' | tail -n +2 >"$work/rows.csv"
[ "$(wc -l <"$work/rows.csv")" -eq 8 ] || fail "the journal has not 3 + 5 rows"
: >"$artifacts/replayed.txt"
while IFS=';' read -r -a cell; do
    number=${cell[0]} setup=${cell[2]} command=${cell[19]}
    [ "${cell[20]};${cell[21]};${cell[22]}" = "$text_mark$student;$group;$variant" ] ||
        fail "row $number does not name the student"
    read -r -a words <<<"$command"
    [ "${words[0]}" = detector-measure ] || fail "row $number has no command: $command"
    if [ "${words[1]}" = series ]; then
        total=$(PATH="$prefix/bin:$PATH" "${words[0]}" series --csv "${words[@]:2}" | tr -d '\r' |
            awk -F, 'NR == 1 { for (i = 1; i <= NF; ++i) counted[i] = $i ~ /^(count|false_alarms|detections)$/; next }
                     { for (i = 1; i <= NF; ++i) if (counted[i]) s += $i } END { print s + 0 }')
        echo "$number $setup: $command -> total $total (row: ${cell[18]})" >>"$artifacts/replayed.txt"
        [ "$total" = "${cell[18]}" ] || fail "row $number replays to total $total, not ${cell[18]}"
    else
        line=$(PATH="$prefix/bin:$PATH" "${words[@]}")
        recorder=${cell[5]}
        [ "$setup" = "Измерение дисперсии" ] || recorder="0,00"
        expected="$setup: регистратор $recorder; количество опытов ${cell[6]}; счётчик ${cell[7]}"
        echo "$number: $command -> $line" >>"$artifacts/replayed.txt"
        [ "$line" = "$expected" ] || fail "row $number replays as '$line', not '$expected'"
    fi
done <"$work/rows.csv"
echo "replayed rows:"
cat "$artifacts/replayed.txt"

# The teacher's check of the same file: as saved, and as a Russian spreadsheet saves it back
# (no BOM, LF, trailing zeros dropped); every row matches both times.
verify_all() {
    local name=$1 file=$2 status=0
    "$prefix/bin/detector-measure" verify --rows "$file" >"$artifacts/$name.txt" 2>&1 || status=$?
    [ "$status" = 0 ] || fail "verify of $name exited $status"
    [ "$(grep -c ': совпадает' "$artifacts/$name.txt")" = 8 ] || fail "not every row of $name matches"
}
verify_all verify-saved "$saved"
if command -v soffice >/dev/null; then
    mkdir -p "$work/office" "$work/ods" "$work/back"
    office() {
        HOME="$work/office" LANG=ru_RU.UTF-8 timeout 120 soffice --headless --norestore "$@" \
            >>"$artifacts/soffice.log" 2>&1
    }
    office --infilter=CSV:59,34,76,1,,1049 --convert-to ods --outdir "$work/ods" "$saved"
    office --convert-to 'csv:Text - txt - csv (StarCalc):59,34,76' --outdir "$work/back" \
        "$work/ods/$(basename "$saved" .csv).ods"
    resaved="$work/back/$(basename "$saved")"
    cp "$resaved" "$artifacts/Журнал-resaved.csv"
    # The spreadsheet kept the name as the text it is, not as the formula's value.
    student_cells=$(tail -n +2 "$resaved" | cut -d';' -f21 | sort -u)
    [ "$student_cells" = "$text_mark$student" ] ||
        fail "the spreadsheet shows the name as '$student_cells', not as the text '$student'"
    verify_all verify-resaved "$resaved"
fi

# The journal is saved: "Выход" asks nothing.
choose_exit
wait_for_exit
echo "lab session passed; screenshots in $artifacts"
