#!/usr/bin/env bash
# Runs the installed program on an X server of its own and uses the analysis window as a student
# would: opened from the menu, a run on each tab, H typed and left, the pictures saved as PNG and
# SVG and the data as sheets through the real dialog, the picture copied and read with xclip. The
# characteristics' sheet must equal the installed detector-measure's for the same seed, range and
# runs. Every wait is bounded and waits for a state, never for a time.
# Usage: analysis_test.sh PREFIX ARTIFACTS_DIR
set -euo pipefail
prefix=$(realpath "$1") artifacts=$2
analysis_title="Анализ обнаружителя"
source "$(dirname "$0")/x_session.sh"

# Places in the analysis window (1000 x 680, at the top left without a window manager): the
# tabs, the fields of the top row and the buttons of the bottom row.
TAB_DIST=70 TAB_CURVE=197 TAB_OSC=323 TAB_Y=24
DIST_K=71 DIST_H=187 DIST_RUNS=400 DIST_SEED=633 DIST_Y=57
CURVE_KIND=290 CURVE_LOG=528 CURVE_CHOICE_Y=57
CURVE_GAIN=71 CURVE_RUNS=636 CURVE_SEED=870 CURVE_Y=85 CURVE_MORE=217 CURVE_MORE_Y=113
OSC_K=71 OSC_Y=57
BUTTONS_Y=646 RUN=61 SAVE_PICTURE=381 SAVE_DATA=681 COPY=827 WHOLE_CHART=946
CHART_X=400 CHART_Y=400
OSC_NEXT=64 OSC_SAVE_DATA=484 OSC_COPY=630
PROGRESS_END=195 # inside the progress bar's right end, filled only at 100 %


# set_field X Y TEXT: clicks the field, types TEXT over its text and checks it arrived whole.
set_field() {
    in_analysis "$1" "$2"
    type_over_field "$3"
}

# run_finished: the current tab's progress bar is filled to its end (a blue, not a grey pixel).
run_finished() {
    local rgb r g b
    timeout 20 import -window root "$work/screen.png" || return 1
    rgb=$(convert "$work/screen.png" \
        -crop "1x1+$((analysis_x + PROGRESS_END))+$((analysis_y + BUTTONS_Y))" \
        -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:) || return 1
    read -r r g b <<<"$rgb"
    [ "$b" -gt $((r + 60)) ]
}

# save_through_dialog BUTTON_X PROPOSED NAME: "Сохранить…" with the dialog's proposed name
# replaced by NAME (or kept when they are equal), then waits for the file.
save_through_dialog() {
    local before
    before=$(window_count)
    in_analysis "$1" "$BUTTONS_Y"
    wait_until 10 "save dialog" more_windows_than "$before"
    wait_until 20 "proposed name $2 in the focused name field" field_holds "$2"
    if [ "$2" != "$3" ]; then
        type_over_field "$3"
    fi
    xdo key Return
    wait_until 10 "file $3" test -s "$work/saved/$3"
    wait_until 10 "closing of the save dialog" window_count_is "$before"
    cp "$work/saved/$3" "$artifacts/$3"
}

# new_chart COPY_X BEFORE: waits until the copied chart differs from BEFORE, the run's new chart.
new_chart() {
    copy_x=$1 before=$2
    wait_until 60 "a new chart" eval \
        'copy_picture "$copy_x" "$work/now.png" && [ "$(differing_pixels "$before" "$work/now.png")" != 0 ]'
    cp "$work/now.png" "$before"
}

clipboard_has_image() { clip -t TARGETS -o 2>/dev/null | grep -qx image/png; }

# copy_picture FILE: "Копировать рисунок" at X, the clipboard's PNG read with xclip into FILE.
copy_picture() {
    printf 'old text' | clip -i >/dev/null 2>&1
    in_analysis "$1" "$BUTTONS_Y"
    wait_until 10 "picture on the clipboard" clipboard_has_image
    clip -t image/png -o >"$2"
}

# png_size FILE: "WIDTHxHEIGHT" of a PNG, or nothing when it is not one.
png_size() { identify -format '%m %wx%h' "$1" 2>/dev/null | sed -n 's/^PNG //p'; }
differing_pixels() { compare -metric AE "$1" "$2" null: 2>&1 || true; }

require_tools Xvfb xdotool xclip import identify compare xmllint
start_x_server
start_program
close_splash

# "Анализ" > "Анализ обнаружителя…", the menu's second item.
open_menu "$ANALYSIS_MENU"
xdo key Down Down Return
wait_until 10 "analysis window" find_window "$analysis_title"
analysis_id=$ID analysis_x=$X analysis_y=$Y
shot opened

# ---- "Распределение": 20 runs from seed 12345, then H moved from 25 to 40 ----
set_field "$DIST_RUNS" "$DIST_Y" 20
set_field "$DIST_SEED" "$DIST_Y" 12345
in_analysis "$RUN" "$BUTTONS_Y"
wait_until 30 "end of the distribution run" run_finished
shot distribution
copy_picture "$COPY" "$work/h25.png"
size=$(png_size "$work/h25.png")
[ -n "$size" ] || fail "the copied picture is not a PNG"
echo "copied distribution picture: $size"
cp "$work/h25.png" "$artifacts/copied-distribution.png"

set_field "$DIST_H" "$DIST_Y" 40
xdo key Tab # leaving the field moves the line and recounts
copy_picture "$COPY" "$work/h40.png"
moved=$(differing_pixels "$work/h25.png" "$work/h40.png")
echo "pixels changed by moving H: $moved"
[ "${moved%% *}" -gt 100 ] || fail "moving H changed nothing on the chart"
shot distribution-h40

save_through_dialog "$SAVE_PICTURE" "Распределение, K=1, серий 20.png" "Распределение.png"
[ "$(png_size "$work/saved/Распределение.png")" = "$size" ] ||
    fail "the saved PNG is not the $size picture on the screen"
[ "$(differing_pixels "$work/saved/Распределение.png" "$work/h40.png")" = 0 ] ||
    fail "the saved PNG is not the chart as copied"
save_through_dialog "$SAVE_PICTURE" "Распределение, K=1, серий 20.png" "Распределение.svg"
xmllint --noout "$work/saved/Распределение.svg" || fail "the SVG does not parse"
[ "$(stat -c %s "$work/saved/Распределение.svg")" -gt 10000 ] || fail "the SVG is nearly empty"
# The legend as text: Qt writes the Latin P and the Cyrillic rest as separate runs.
grep -q ">лт = 0 \[" "$work/saved/Распределение.svg" || fail "the SVG has no false-alarm legend at H = 40"
save_through_dialog "$SAVE_DATA" "Распределение, K=1, серий 20.csv" "Распределение.csv"
csv="$work/saved/Распределение.csv"
[ "$(head -n 1 "$csv")" = $'\xef\xbb\xbfОпыты;Выход от, мВ;Выход до, мВ;Количество;Плотность, 1/мВ\r' ] ||
    fail "distribution sheet header"
[ "$(grep -c '^шум;' "$csv")" -eq 100 ] && [ "$(grep -c '^сигнал + шум;' "$csv")" -eq 100 ] ||
    fail "the distribution sheet has not 100 bins of each kind"
# Every one of the 20 000 noise-only and 20 000 signal trials falls into a bin.
for kind in "шум" "сигнал + шум"; do
    total=$(awk -F';' -v k="$kind" '$1 == k { s += $4 } END { print s }' "$csv")
    [ "$total" -eq 20000 ] || fail "the $kind bins hold $total trials, not 20000"
done

# H beyond every output: a marker at the chart's right edge carries its value.
copy_picture "$COPY" "$work/h40.png"
set_field "$DIST_H" "$DIST_Y" 5000
xdo key Tab
new_chart "$COPY" "$work/h40.png"
shot distribution-h5000

# ---- "Характеристики": the false alarms over the range drawn for K = 1, 2 runs from seed 777 ----
in_analysis "$TAB_CURVE" "$TAB_Y"
set_field "$CURVE_RUNS" "$CURVE_Y" 2
set_field "$CURVE_SEED" "$CURVE_Y" 777
in_analysis "$RUN" "$BUTTONS_Y"
wait_until 30 "end of the characteristics' run" run_finished
shot characteristics
save_through_dialog "$SAVE_DATA" "Pлт от H, K=1, серий 2.csv" "Характеристики.csv"
"$prefix/bin/detector-measure" series --sheet --seed 777 --runs 2 --gain 1 --threshold -32:32:2 \
    false-alarm >"$work/tool.csv"
cmp "$work/tool.csv" "$work/saved/Характеристики.csv" ||
    fail "the characteristics' data differ from detector-measure series --sheet"
[ "$(wc -l <"$work/tool.csv")" -eq 34 ] || fail "the tool wrote not 1 + 33 rows"
copy_picture "$COPY" "$work/linear.png"
# The check box comes before K in the focus chain: from K, Shift+Tab and Space tick it.
in_analysis "$CURVE_GAIN" "$CURVE_Y"
wait_until 5 "K in its field" field_holds 1
xdo key shift+Tab space
wait_until 10 "the chart redrawn on a logarithmic axis" eval \
    'copy_picture "$COPY" "$work/log.png" && [ "$(differing_pixels "$work/linear.png" "$work/log.png")" != 0 ]'
cp "$work/log.png" "$artifacts/copied-characteristics-log.png"
shot characteristics-log

# ---- "Осциллограмма": a trial on opening, then "Новый опыт" draws another ----
in_analysis "$TAB_OSC" "$TAB_Y"
copy_picture "$OSC_COPY" "$work/trial1.png"
in_analysis "$OSC_NEXT" "$BUTTONS_Y"
wait_until 10 "another trial on the chart" eval \
    'copy_picture "$OSC_COPY" "$work/trial2.png" && [ "$(differing_pixels "$work/trial1.png" "$work/trial2.png")" != 0 ]'
shot oscillogram
save_through_dialog "$OSC_SAVE_DATA" "Осциллограмма, K=1, H=25.csv" "Осциллограмма.csv"
[ "$(wc -l <"$work/saved/Осциллограмма.csv")" -eq 101 ] || fail "the trial's CSV has not 1 + 100 rows"

# ---- The three tabs at K = 1000 and the characteristic of six K, for the eye ----
in_analysis "$TAB_DIST" "$TAB_Y"
copy_picture "$COPY" "$work/dist.png"
set_field "$DIST_K" "$DIST_Y" 1000
in_analysis "$RUN" "$BUTTONS_Y"
new_chart "$COPY" "$work/dist.png"
wait_until 30 "end of the distribution run at K = 1000" run_finished
shot distribution-k1000

in_analysis "$TAB_CURVE" "$TAB_Y"
copy_picture "$COPY" "$work/curve.png"
set_field "$CURVE_GAIN" "$CURVE_Y" 1000
xdo key Tab # the range follows K
in_analysis "$RUN" "$BUTTONS_Y"
new_chart "$COPY" "$work/curve.png"
wait_until 30 "end of the characteristics' run at K = 1000" run_finished
shot characteristics-k1000-log

in_analysis "$CURVE_KIND" "$CURVE_CHOICE_Y"
xdo key End Up Return # the detection characteristic, the last but one curve of the list
set_field "$CURVE_GAIN" "$CURVE_Y" 1
set_field "$CURVE_MORE" "$CURVE_MORE_Y" "2; 5; 10; 20; 50"
xdo key Tab
in_analysis "$RUN" "$BUTTONS_Y"
new_chart "$COPY" "$work/curve.png"
wait_until 30 "end of the run of six K" run_finished
shot characteristics-six-k-log
in_analysis "$CURVE_LOG" "$CURVE_CHOICE_Y"
new_chart "$COPY" "$work/curve.png"
shot characteristics-six-k
# The wheel zooms into the chart about the pointer; «Весь график» shows it whole again.
xdo mousemove $((analysis_x + CHART_X)) $((analysis_y + CHART_Y)) click 4 click 4 click 4 click 4
new_chart "$COPY" "$work/curve.png"
shot characteristics-six-k-zoomed
in_analysis "$WHOLE_CHART" "$BUTTONS_Y"
new_chart "$COPY" "$work/curve.png"

in_analysis "$TAB_OSC" "$TAB_Y"
copy_picture "$OSC_COPY" "$work/trial.png"
set_field "$OSC_K" "$OSC_Y" 1000
xdo key Tab # a new gain draws a new trial
new_chart "$OSC_COPY" "$work/trial.png"
shot oscillogram-k1000

# The analysis window moved off the main window's menu bar; "Выход" ends the program once told
# not to save the journal of the runs.
xdo windowmove "$analysis_id" 0 300
wait_until 5 "analysis window moved down" eval 'find_window "$analysis_title" && [ "$Y" -ge 300 ]'
exit_without_saving
echo "analysis session passed; screenshots in $artifacts"
