#!/usr/bin/env bash
# Runs the installed program on an X server of its own and drives it as a student would, with
# the mouse and the keyboard: splash, a measurement, copy and save of the schematic, "Выход".
# Other programs check the results: xclip reads the clipboard, ImageMagick the pictures.
# Every wait is bounded; the program and the X server go on every way out.
# Usage: session_test.sh PREFIX SOURCE_DIR ARTIFACTS_DIR
set -euo pipefail
prefix=$(realpath "$1") source_dir=$2 artifacts=$3
saved_name="схема.bmp"
source "$(dirname "$0")/x_session.sh"

# display NAME LEFT: a copy of the 100 x 26 display at LEFT in the bottom band.
display() {
    convert "$work/screen.png" -crop "100x26+$((main_x + $2))+$((main_y + display_top))" +repage \
        "$work/$1.png"
}
read_displays() {
    timeout 20 import -window root "$work/screen.png"
    display trials 243  # the number-of-trials display, 2 + 215 + 26 from the left
    display counter 458  # the counter, 2 + 215 + 223 + 18 from the left
}
same_picture() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }
displays_changed() {
    read_displays
    ! same_picture "$work/trials.png" "$work/trials-before.png"
}

# image_is FILE FORMAT: the file is a picture of that format (BMP3 counts as BMP), 680 x 242.
describe() { identify -format '%m %wx%h' "$1" 2>&1 || true; }
image_is() {
    case "$(describe "$1")" in
    "$2 680x242" | "${2}3 680x242") return 0 ;;
    *) return 1 ;;
    esac
}

# differing_pixels A B: how many pixels of two pictures of one size differ by more than noise.
differing_pixels() { compare -metric AE -fuzz 10% "$1" "$2" null: 2>&1 || true; }

clipboard_has_image() { clip -t TARGETS -o 2>/dev/null | grep -qx image/png; }

# The save dialog is the one tall window besides the main window: menus are lower.
dialog_shown() { windows | awk -v main="$main_id" '$1 != main && $5 > 200 { found = 1 } END { exit !found }'; }
only_main_window() { window_count_is 1; }

require_tools Xvfb xdotool xclip import identify compare
start_x_server
start_program
# The window's client area is 784 wide and the menu bar plus 544 high; the bands below follow.
display_top=$((menu_height + 100 + 344 + 2 + 39))
echo "main window at $main_x,$main_y, ${main_width}x$main_height, menu bar $menu_height high"
[ "$main_width" -eq 784 ] || fail "main window is $main_width wide, not 784"

if splash_shown; then
    shot splash
    read -r _ splash_x splash_y _ < <(windows | grep ' 400 300$')
    xdo mousemove $((splash_x + 200)) $((splash_y + 150)) click 1
    wait_until 5 "closing of the splash after a click" splash_gone
else
    echo "the splash had already closed itself before the click"
fi
shot main-window

# Setup "Вероятность правильного обнаружения", the third item, chosen in the main menu.
read_displays
cp "$work/trials.png" "$work/trials-before.png"
cp "$work/counter.png" "$work/counter-before.png"
same_picture "$work/trials.png" "$work/counter.png" || fail "the displays do not start equal"
open_menu "$SETUP_MENU"
xdo key Down Down Down
shot setup-menu
xdo key Return
wait_until 5 "closing of the setup menu" only_main_window

measure
wait_until 30 "change of the displays after the measurement" displays_changed
shot measured
# With the signal on, every trial crosses the threshold: both displays read 1000, so they
# look alike again, and unlike their "0".
same_picture "$work/trials.png" "$work/counter.png" ||
    fail "the number of trials and the counter differ after a detection measurement"
same_picture "$work/counter.png" "$work/counter-before.png" && fail "the counter still shows 0"

# "Копировать схему лабораторной установки" replaces what another program put on the clipboard.
printf 'old text' | clip -i >/dev/null 2>&1
open_menu "$FILE_MENU"
xdo key Down Return
wait_until 10 "picture on the clipboard" clipboard_has_image
clip -t TARGETS -o >"$artifacts/clipboard-targets.txt"
grep -qx image/bmp "$artifacts/clipboard-targets.txt" || fail "the clipboard offers no image/bmp"
grep -qx UTF8_STRING "$artifacts/clipboard-targets.txt" && fail "the old text is still offered"
clip -t image/png -o >"$artifacts/clipboard.png"
clip -t image/bmp -o >"$work/clipboard.bmp"
image_is "$artifacts/clipboard.png" PNG || fail "clipboard image/png: $(describe "$artifacts/clipboard.png")"
image_is "$work/clipboard.bmp" BMP || fail "clipboard image/bmp: $(describe "$work/clipboard.bmp")"
same_picture "$artifacts/clipboard.png" "$work/clipboard.bmp" ||
    fail "the clipboard's PNG and BMP differ"
# The copied schematic is the one of the chosen setup: closest to its picture Image2.
declare -A differing
for picture in Image1 Image2 Image3; do
    differing[$picture]=$(differing_pixels "$artifacts/clipboard.png" \
        "$source_dir/ui/resources/$picture.jpg")
done
echo "clipboard against Image1 Image2 Image3: ${differing[Image1]} ${differing[Image2]} ${differing[Image3]}"
if [ "${differing[Image2]}" -ge "${differing[Image1]}" ] ||
    [ "${differing[Image2]}" -ge "${differing[Image3]}" ]; then
    fail "the clipboard does not hold the schematic of the detection setup"
fi

# "Сохранить схему лабораторной установки" through the real dialog, with a name typed in it.
open_menu "$FILE_MENU"
xdo key Down Down Return
wait_until 10 "save dialog" dialog_shown
# The dialog proposes its name in the focused name field once it takes keys.
wait_until 20 "proposed name Рисунок.bmp in the focused name field" field_holds "Рисунок.bmp"
shot save-dialog
type_over_field "$saved_name"
shot save-dialog-typed
xdo key Return
saved="$work/saved/$saved_name"
wait_until 10 "file $saved_name" test -f "$saved"
wait_until 10 "closing of the save dialog" only_main_window
cp "$saved" "$artifacts/$saved_name"
image_is "$saved" BMP || fail "saved file: $(describe "$saved")"
# 24 bits a pixel (offset 28) and no compression (offset 30) in the bitmap header.
[ "$(od -An -t u2 -j 28 -N 2 "$saved" | tr -d ' ')" = 24 ] || fail "saved file is not 24-bit"
[ "$(od -An -t u4 -j 30 -N 4 "$saved" | tr -d ' ')" = 0 ] || fail "saved file is compressed"
same_picture "$saved" "$artifacts/clipboard.png" || fail "saved and copied pictures differ"
[ "$(ls "$work/saved")" = "$saved_name" ] || fail "the save left other files: $(ls "$work/saved")"

# "Выход", the last item of "Файл": the measurement's row is in no file, so the program asks
# whether to save the journal; «Не сохранять» (its letter Н) ends it.
open_menu "$FILE_MENU"
xdo key Down Down Down
shot exit-menu
xdo key Return
wait_until 10 "question whether to save the journal" question_found
shot save-question
answer_question н
wait_for_exit
shot after-exit
echo "session passed; screenshots in $artifacts"
