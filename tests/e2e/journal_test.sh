#!/usr/bin/env bash
# Runs the installed program on an X server of its own and keeps a journal as a student would:
# three measurements with different setups, K and H typed into the fields, then the journal:
# its table copied and read back with xclip, saved as CSV through the real dialog, and its
# replay command run with the installed detector-measure, reading by reading.
# Every wait is bounded; the program and the X server go on every way out.
# Usage: journal_test.sh PREFIX ARTIFACTS_DIR
set -euo pipefail
prefix=$(realpath "$1") artifacts=$2
# xdotool types and xclip reads Cyrillic text only in a UTF-8 locale.
export LC_ALL=C.UTF-8

title="Исследование обнаружителя сигналов"
journal_title="Журнал измерений"

work=$(mktemp -d)
xvfb_pid="" app_pid="" step=0

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cleanup() {
    local status=$?
    if [ "$status" -ne 0 ] && [ -n "$xvfb_pid" ]; then
        shot failure || true
    fi
    local pid
    for pid in $app_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
    done
    [ -f "$work/app.err" ] && cp "$work/app.err" "$artifacts/program-stderr.txt"
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# poll SECONDS COMMAND...: runs COMMAND every tenth of a second until it succeeds.
poll() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}
wait_until() {
    local seconds=$1 what=$2
    shift 2
    poll "$seconds" "$@" || fail "no $what within $seconds s"
}

# shot NAME [WINDOW]: a screenshot of the whole screen or of one window, numbered by step.
shot() {
    step=$((step + 1))
    timeout 20 import -window "${2:-root}" "$artifacts/$(printf %02d "$step")-$1.png"
}

xdo() { timeout 10 xdotool "$@"; }
clip() { timeout 10 xclip -selection clipboard "$@"; }

# find_window TITLE: sets ID, X, Y, WIDTH and HEIGHT of the program's visible window of that
# title (the splash, which shares the main window's title, is 400 x 300).
find_window() {
    local id shell
    for id in $(xdo search --onlyvisible --name "^$1\$" 2>/dev/null); do
        shell=$(xdo getwindowgeometry --shell "$id" 2>/dev/null) || continue
        eval "$shell"
        [ "$WIDTH $HEIGHT" != "400 300" ] && ID=$id && return 0
    done
    return 1
}
window_count() { xdo search --onlyvisible --pid "$app_pid" 2>/dev/null | wc -l; }
more_windows_than() { test "$(window_count)" -gt "$1"; }
window_count_is() { test "$(window_count)" -eq "$1"; }
splash_shown() {
    local id
    for id in $(xdo search --onlyvisible --pid "$app_pid" 2>/dev/null); do
        xdo getwindowgeometry "$id" 2>/dev/null | grep -q 'Geometry: 400x300' && return 0
    done
    return 1
}
splash_gone() { ! splash_shown; }
program_ended() { test -f "$work/app.status"; }
clipboard_text_is() { [ "$(clip -o 2>/dev/null)" = "$1" ]; }
clipboard_starts_with() { clip -o 2>/dev/null | head -n 1 | grep -q "^$1"; }

# click X Y: a left click at a point of the main window's client area.
click() { xdo mousemove $((main_x + $1)) $((main_y + $2)) click 1; }
# in_journal X Y: a left click at a point of the journal window.
in_journal() { xdo mousemove $((journal_x + $1)) $((journal_y + $2)) click 1; }

# open_menu X: clicks the menu bar entry at X and waits for its drop-down list.
open_menu() {
    local before
    before=$(window_count)
    click "$1" $((menu_height / 2))
    wait_until 10 "drop-down menu" more_windows_than "$before"
}
SETUP_MENU=125    # "Лабораторная установка"
ANALYSIS_MENU=213 # "Анализ"

# choose_setup N: the N-th item of "Лабораторная установка" (1 to 3).
choose_setup() {
    local before
    before=$(window_count)
    open_menu "$SETUP_MENU"
    for _ in $(seq "$1"); do xdo key Down; done
    xdo key Return
    wait_until 5 "closing of the setup menu" window_count_is "$before"
}

# enter_values K H: types K and H over the fields' texts; the measurement's click leaves H.
enter_values() {
    click $((305 + 48 + 60)) $((menu_height + 2 + 32 + 15))
    xdo key End BackSpace BackSpace BackSpace BackSpace BackSpace
    xdo type --delay 20 "$1"
    xdo key Tab End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
    xdo type --delay 20 "$2"
}
measure() { click $((2 + 8 + 124)) $((menu_height + 2 + 56 + 12)); }

# The dialog's name field holds TEXT and has the keyboard focus (read back via the clipboard).
name_field_holds() {
    xdo key ctrl+a ctrl+c
    poll 2 clipboard_text_is "$1"
}

for tool in Xvfb xdotool xclip import; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps.sh installs it)"
done
rm -rf "$artifacts"
mkdir -p "$artifacts" "$work/home" "$work/runtime" "$work/saved"
chmod 700 "$work/runtime"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
wait_until 10 "display number from Xvfb" test -s "$work/display"
DISPLAY=":$(cat "$work/display")"
export DISPLAY
echo "X server on $DISPLAY"

# A session seeded from the clock, as a student starts it: the journal tells the seed.
(
    cd "$work/saved"
    env -u QT_QPA_PLATFORMTHEME -u QT_STYLE_OVERRIDE -u SESSION_MANAGER \
        -u DBUS_SESSION_BUS_ADDRESS -u XDG_CURRENT_DESKTOP -u WAYLAND_DISPLAY \
        QT_QPA_PLATFORM=xcb HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
        XDG_RUNTIME_DIR="$work/runtime" LANG=C.UTF-8 \
        "$prefix/bin/detector-lab" </dev/null >"$work/app.out" 2>"$work/app.err" &
    echo $! >"$work/app.pid"
    status=0
    wait $! || status=$?
    echo "$status" >"$work/app.status"
) >/dev/null 2>&1 &
wait_until 5 "start of the program" test -s "$work/app.pid"
app_pid=$(cat "$work/app.pid")

wait_until 20 "main window titled '$title'" find_window "$title"
main_x=$X main_y=$Y
menu_height=$((HEIGHT - 544))
if splash_shown; then
    xdo mousemove 512 384 click 1
    wait_until 5 "closing of the splash after a click" splash_gone
fi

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

# "Анализ" > "Журнал измерений…"; the journal opens beside the main window, which an X server
# without a window manager puts at the top left, over the main window: it is moved below the
# main window's menu bar.
open_menu "$ANALYSIS_MENU"
xdo key Down Return
wait_until 10 "journal window" find_window "$journal_title"
journal_id=$ID
xdo windowmove "$journal_id" 0 $((main_y + menu_height + 110))
wait_until 5 "journal window below the menu bar" \
    eval 'find_window "$journal_title" && [ "$Y" -gt "$main_y" ]'
journal_x=$X journal_y=$Y journal_height=$HEIGHT
shot journal
shot journal-window "$journal_id"
buttons_y=$((journal_height - 23))

# "Копировать" with nothing selected: the whole journal as a table.
printf 'old text' | clip -i >/dev/null 2>&1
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
wait_until 20 "proposed name Журнал.csv in the focused name field" name_field_holds "Журнал.csv"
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

# The journal stays open while the student goes on: a fourth measurement adds a row.
measure
in_journal 52 "$buttons_y"
wait_until 30 "a fourth row in the copied journal" \
    eval '[ "$(clip -o 2>/dev/null | wc -l)" -eq 5 ]'
shot journal-four-rows "$journal_id"

# "Выход" ends the program, the journal with it.
open_menu 20
xdo key Down Down Down Return
wait_until 10 "end of the program after Выход" program_ended
app_pid=""
[ "$(cat "$work/app.status")" = 0 ] || fail "the program ended with status $(cat "$work/app.status")"
echo "journal session passed; screenshots in $artifacts"
