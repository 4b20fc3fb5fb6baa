#!/usr/bin/env bash
# Runs the installed program on an X server of its own for a lab as a student writes it up: a
# dozen bench measurements across the three setups and one run of the analysis window, then
# «Анализ» > «Отчёт…», the conclusions typed in and the report saved as PDF through the real
# dialog. The PDF must be A4 with embedded fonts and hold the student, every reading as the
# journal shows it, the figures' replay command and the conclusions; its pages are turned into
# PNG pictures for a person to look at. Every wait is bounded.
# Usage: report_test.sh PREFIX ARTIFACTS_DIR
set -euo pipefail
prefix=$(realpath "$1") artifacts=$2
analysis_title="Анализ обнаружителя"
report_title="Отчёт"
source "$(dirname "$0")/x_session.sh"

seed=777 student="Сидоров Олег" group="РТ-41" variant=3 university="Уральский университет"
conclusions="Дисперсия растёт как K², вероятности согласуются с теорией."

# Places in the analysis window, as analysis_test.sh has them.
DIST_RUNS=400 DIST_SEED=633 DIST_Y=57 BUTTONS_Y=646 RUN=61 TAB_MEASURED=447 TAB_Y=24

# measure_at K H: types K and H and measures.
measure_at() {
    enter_values "$1" "$2"
    measure
}

require_tools Xvfb xdotool xclip import pdftotext pdfinfo pdffonts pdftoppm
start_x_server
start_program --seed "$seed" --student "$student" --group "$group" --variant "$variant"
close_splash

# Twelve measurements: the variance at four K, Pлт at three H for K = 1 and one for K = 2, Pпо at
# four K for H = 30.
choose_setup 1
for gain in 0.5 1 2 4; do measure_at "$gain" 25; done
choose_setup 2
for threshold in 10 20 30; do measure_at 1 "$threshold"; done
measure_at 2 20
choose_setup 3
for gain in 2 5 10 20; do measure_at "$gain" 30; done

# One distribution of 5 runs in the analysis window, for the report's figures of the runs.
open_menu "$ANALYSIS_MENU"
xdo key Down Down Return
wait_until 10 "analysis window" find_window "$analysis_title"
analysis_id=$ID analysis_x=$X analysis_y=$Y
in_analysis "$DIST_RUNS" "$DIST_Y"
type_over_field 5
in_analysis "$RUN" "$BUTTONS_Y"
in_analysis "$DIST_SEED" "$DIST_Y"
wait_until 60 "end of the distribution run" field_holds $((seed + 2))
shot analysis "$analysis_id"
# «Мои измерения»: the journal's twelve rows over the theory.
in_analysis "$TAB_MEASURED" "$TAB_Y"
shot my-measurements "$analysis_id"
xdo windowmove "$analysis_id" 0 740
wait_until 5 "analysis window moved down" eval 'find_window "$analysis_title" && [ "$Y" -ge 740 ]'

# «Анализ» > «Отчёт…», the menu's fourth item. The dialog opens on its title page with the tabs'
# bar in focus: Tab goes to the university's field. Back on the bar, Right shows «Рисунки»,
# whose list lists the distribution, a run of no task of the variant and so not ticked: Space
# ticks it. Two more Right show «Выводы», whose field Tab reaches.
open_menu "$ANALYSIS_MENU"
xdo key Down Down Down Down Return
wait_until 10 "report dialog" find_window "$report_title"
report_id=$ID
xdo key Tab
type_over_field "$university"
shot report-title-page "$report_id"
xdo key shift+Tab Right Tab Down space
shot report-figures "$report_id"
xdo key shift+Tab Right Right Tab
type_over_field "$conclusions"
shot report-dialog "$report_id"

# «Сохранить PDF…», the next in the Tab order, through the real dialog with the proposed name.
proposed="Отчёт — Сидоров О., $group, вариант $variant.pdf"
before=$(window_count)
xdo key Tab space
wait_until 10 "save dialog" more_windows_than "$before"
wait_until 20 "proposed name $proposed in the focused name field" field_holds "$proposed"
xdo key Return
pdf="$work/saved/$proposed"
wait_until 30 "file $proposed" test -s "$pdf"
wait_until 10 "closing of the save dialog" window_count_is "$before"
cp "$pdf" "$artifacts/report.pdf"

pdfinfo "$pdf" >"$artifacts/pdfinfo.txt"
grep -q '(A4)' "$artifacts/pdfinfo.txt" || fail "the report is not on A4 pages"
pdffonts "$pdf" | tail -n +3 >"$artifacts/pdffonts.txt"
[ -s "$artifacts/pdffonts.txt" ] || fail "the report has no fonts"
! awk '{ if ($(NF - 4) != "yes") bad = 1 } END { exit !bad }' "$artifacts/pdffonts.txt" ||
    fail "a font of the report is not embedded"
pdftotext -layout "$pdf" "$artifacts/report.txt"
# The text may break a line anywhere; the checks read it as one line.
text=$(tr -s ' \n' '  ' <"$artifacts/report.txt")
expect_text() { [[ "$text" == *"$1"* ]] || fail "the report does not say '$1'"; }
for expected in "Исследование обнаружителя сигналов" "$student" "$group" "Вариант $variant" \
    "УРАЛЬСКИЙ УНИВЕРСИТЕТ" \
    "Цель работы" "Схемы установок" "Начальное значение генератора сеанса: $seed" \
    "Расчёты окна анализа" "Повтор: detector-measure series --seed $((seed + 1))" \
    "Формулы теории" "Выводы" "$conclusions" "Приложение. Проверка"; do
    expect_text "$expected"
done

# Every reading as the journal shows it: the recorder of the variance rows and the counter of the
# others, as the installed detector-measure replays the session's twelve measurements.
PATH="$prefix/bin:$PATH" detector-measure --seed "$seed" \
    variance@0.5 variance@1 variance@2 variance@4 false-alarm@1@10 false-alarm@1@20 \
    false-alarm@1@30 false-alarm@2@20 detection@2@30 detection@5@30 detection@10@30 \
    detection@20@30 >"$artifacts/readings.txt"
[ "$(wc -l <"$artifacts/readings.txt")" -eq 12 ] || fail "the session has not 12 readings"
while read -r line; do
    if [[ "$line" == "Измерение дисперсии:"* ]]; then
        value=$(sed -E 's/.*регистратор ([^;]*);.*/\1/' <<<"$line")
    else
        value=$(sed -E 's/.*счётчик ([0-9]+)$/\1/' <<<"$line")
    fi
    expect_text " $value "
done <"$artifacts/readings.txt"

pdftoppm -r 60 -png "$pdf" "$artifacts/page"
pages=$(grep '^Pages:' "$artifacts/pdfinfo.txt" | awk '{ print $2 }')
echo "report: $pages pages; pictures of them in $artifacts/page-*.png"

exit_without_saving
echo "report passed; screenshots in $artifacts"
