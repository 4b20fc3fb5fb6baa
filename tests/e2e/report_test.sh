#!/usr/bin/env bash
# Runs the installed program on an X server of its own for the whole lab of variant 3 as a
# student writes it up: every bench reading of the variant's four tasks, two runs on the analysis
# window's «Характеристики» tab (task 2's false alarms over H, then task 4's operating
# characteristics), the journal saved, then «Анализ» > «Отчёт…» with the title page, an answer to
# a control question and the conclusions typed in, and the report saved as PDF through the real
# dialog. The PDF must be A4 with embedded fonts and the student's metadata, hold a section for
# each task and every other section, every reading as the journal shows it, no number in E
# notation, the saved journal's SHA-256, and no row outside the variant's tasks; its pages are
# turned into PNG pictures for a person to look at. Every wait is bounded.
# Usage: report_test.sh PREFIX ARTIFACTS_DIR
set -euo pipefail
prefix=$(realpath "$1") artifacts=$2
analysis_title="Анализ обнаружителя"
report_title="Отчёт"
source "$(dirname "$0")/x_session.sh"

seed=777 student="Сидоров Олег" group="РТ-41" variant=3 university="Уральский университет"
answer="Прямоугольный импульс той же длины, обращённый во времени."
conclusions="Дисперсия растёт как K², вероятности согласуются с теорией."

# Places in the analysis window, as analysis_test.sh has them.
TAB_CURVE=197 TAB_Y=24
CURVE_KIND=290 CURVE_CHOICE_Y=57
CURVE_GAIN=71 CURVE_RUNS=636 CURVE_SEED=870 CURVE_Y=85 CURVE_MORE=217 CURVE_MORE_Y=113
BUTTONS_Y=646 RUN=61

# The bench readings as detector-measure names them, in the order they are made.
readings=()

# measure_at SETUP K H [TIMES]: types K and H, measures TIMES times (once by default) and notes
# the readings.
measure_at() {
    local setup=$1 gain=$2 threshold=$3 times=${4:-1}
    enter_values "$gain" "$threshold"
    for _ in $(seq "$times"); do
        measure
        case $setup in
        variance) readings+=("variance@$gain") ;;
        *) readings+=("$setup@$gain@$threshold") ;;
        esac
    done
}

# set_field X Y TEXT: clicks a field of the analysis window and types TEXT over its text.
set_field() {
    in_analysis "$1" "$2"
    type_over_field "$3"
}

# run_and_wait N: runs the tab and waits until its seed field shows the session's seed for run
# N + 1, which it shows once run N has completed.
run_and_wait() {
    in_analysis "$RUN" "$BUTTONS_Y"
    in_analysis "$CURVE_SEED" "$CURVE_Y"
    wait_until 60 "end of analysis run $1" field_holds $((seed + $1 + 1))
}

require_tools Xvfb xdotool xclip import pdftotext pdfinfo pdffonts pdftoppm sha256sum
start_x_server
start_program --seed "$seed" --student "$student" --group "$group" --variant "$variant"
close_splash

# Variant 3. Task 1: five readings of the variance at each of its five K.
choose_setup 1
for gain in 0.8 1.9 2.5 3.1 4; do measure_at variance "$gain" 25 5; done
# Task 2: the false alarms at K = 0.8 from σ = 8 mV to 3.5·σ = 28 mV in steps of 2 mV, and at the
# threshold of its target 0.02, H = 10·0.8·z = 16.4 mV.
choose_setup 2
for threshold in 8 10 12 14 16 18 20 22 24 26 28 16.4; do
    measure_at false-alarm 0.8 "$threshold"
done
# Task 3: at each K the Neyman–Pearson threshold of Pлт = 0.05 as the variants' table prints
# it; the false alarms there too. Task 4: its check points at K = 4, H = 80 mV.
declare -A thresholds=([1.5]=24.7 [4]=65.8 [5]=82.2 [7]=115 [8]=132)
for gain in 1.5 4 5 7 8; do measure_at false-alarm "$gain" "${thresholds[$gain]}"; done
measure_at false-alarm 4 80
choose_setup 3
for gain in 1.5 4 5 7 8; do measure_at detection "$gain" "${thresholds[$gain]}"; done
measure_at detection 4 80

# «Анализ» > «Анализ обнаружителя…», «Характеристики»: run 1 the false alarms over H at task 2's
# K, run 2 the operating characteristics at task 4's three K, both with the variant's 10 runs.
open_menu "$ANALYSIS_MENU"
xdo key Down Down Return
wait_until 10 "analysis window" find_window "$analysis_title"
analysis_id=$ID analysis_x=$X analysis_y=$Y
in_analysis "$TAB_CURVE" "$TAB_Y"
set_field "$CURVE_GAIN" "$CURVE_Y" 0.8
xdo key Tab # the range follows K
set_field "$CURVE_RUNS" "$CURVE_Y" 10
run_and_wait 1
shot false-alarms-over-h "$analysis_id"
in_analysis "$CURVE_KIND" "$CURVE_CHOICE_Y"
xdo key End Up Return # the operating characteristics, the last but one curve of the list
set_field "$CURVE_GAIN" "$CURVE_Y" 3
set_field "$CURVE_MORE" "$CURVE_MORE_Y" "4; 8"
xdo key Tab
run_and_wait 2
shot operating-characteristics "$analysis_id"
xdo windowmove "$analysis_id" 0 740
wait_until 5 "analysis window moved down" eval 'find_window "$analysis_title" && [ "$Y" -ge 740 ]'

# The journal saved through its own dialog with the name it proposes, for the report's digest.
open_journal
buttons_y=$((journal_height - 23))
save_journal "Журнал — Сидоров О., $group, вариант $variant.csv"
journal_sha=$(sha256sum "$saved" | cut -d ' ' -f 1)
xdo windowmove "$journal_id" 0 740

# «Анализ» > «Отчёт…», the menu's fourth item. The dialog opens on its title page with the tabs'
# bar in focus: Tab goes to the university's field. Back on the bar, Right shows «Рисунки»,
# whose list has the two runs, both of the variant's tasks and so ticked; Right again shows
# «Контрольные вопросы», whose first answer Tab reaches; Right once more shows «Выводы».
open_menu "$ANALYSIS_MENU"
xdo key Down Down Down Down Return
wait_until 10 "report dialog" find_window "$report_title"
report_id=$ID
xdo key Tab
type_over_field "$university"
shot report-title-page "$report_id"
xdo key shift+Tab Right
shot report-figures "$report_id"
xdo key Right Tab
type_over_field "$answer"
shot report-questions "$report_id"
xdo key shift+Tab Right Tab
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
expect_info() { grep -qx "$1: *$2" "$artifacts/pdfinfo.txt" || fail "the report's $1 is not '$2'"; }
expect_info Title "Отчёт по лабораторной работе «Исследование обнаружителя сигналов»"
expect_info Author "$student"
expect_info Subject "Лабораторная работа, группа $group, вариант $variant"
expect_info Keywords "начальное значение генератора $seed"
grep -q '^Page size:.*(A4)' "$artifacts/pdfinfo.txt" || fail "the report is not on A4 pages"
pdffonts "$pdf" | tail -n +3 >"$artifacts/pdffonts.txt"
[ -s "$artifacts/pdffonts.txt" ] || fail "the report has no fonts"
! awk '{ if ($(NF - 4) != "yes") bad = 1 } END { exit !bad }' "$artifacts/pdffonts.txt" ||
    fail "a font of the report is not embedded"
pdftotext -layout "$pdf" "$artifacts/report.txt"
# The text may break a line anywhere; the checks read it as one line.
text=$(tr -s ' \n' '  ' <"$artifacts/report.txt")
expect_text() { [[ "$text" == *"$1"* ]] || fail "the report does not say '$1'"; }
for expected in "Исследование обнаружителя сигналов" "$student" "$group" "Вариант $variant" \
    "УРАЛЬСКИЙ УНИВЕРСИТЕТ" "Цель работы" "Схемы установок" \
    "Задание 1. Дисперсия шума в зависимости от K" \
    "Задание 2. Вероятность ложной тревоги в зависимости от порога" \
    "Задание 3. Вероятность обнаружения в зависимости от K при пороге Неймана — Пирсона" \
    "Задание 4. Характеристики обнаружения" \
    "Ответы на контрольные вопросы" "$answer" "Формулы теории" "Выводы" "$conclusions" \
    "Приложение. Проверка" "Начальное значение генератора сеанса: $seed" "$journal_sha" \
    "Повтор: detector-measure series --seed $((seed + 1))" \
    "Повтор: detector-measure series --seed $((seed + 2))" \
    "Показание," "Опытов"; do
    expect_text "$expected"
done
[[ "$text" != *"Прочие измерения"* ]] || fail "a reading of the variant's tasks is outside them"
! grep -Eiq '[0-9]e[-+][0-9]' "$artifacts/report.txt" || fail "the report has a number in E notation"

# Every reading as the journal shows it: the recorder of the variance rows and the counter of the
# others, as the installed detector-measure replays the session's measurements.
PATH="$prefix/bin:$PATH" detector-measure --seed "$seed" "${readings[@]}" >"$artifacts/readings.txt"
[ "$(wc -l <"$artifacts/readings.txt")" -eq 49 ] || fail "the session has not 49 readings"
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

# The journal is saved: «Выход» ends the program without a question.
choose_exit
wait_for_exit
echo "report passed; screenshots in $artifacts"
