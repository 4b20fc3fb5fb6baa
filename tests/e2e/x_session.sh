# The desktop tests' shared part: an X server of their own, the installed program on it, bounded
# waits, screenshots, and the main window reached with xdotool and the clipboard with xclip.
# Sourced by a test after `set -euo pipefail` and after it sets prefix (the installed program's
# prefix) and artifacts (the folder for screenshots and copies); it makes the temporary folder
# work and ends the program and the X server on every way out.

# xdotool types and xclip reads Cyrillic text only in a UTF-8 locale; CI machines may have none.
export LC_ALL=C.UTF-8

main_title="Исследование обнаружителя сигналов"
FILE_MENU=20      # "Файл"
SETUP_MENU=125    # "Лабораторная установка"
ANALYSIS_MENU=213 # "Анализ"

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

# poll SECONDS COMMAND...: runs COMMAND every tenth of a second until it succeeds; fails
# once SECONDS have passed without success.
poll() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# wait_until SECONDS WHAT COMMAND...: as poll, but a timeout ends the test.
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

# require_tools TOOL...: ends the test unless every tool is installed.
require_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null ||
            fail "$tool is not installed (scripts/install-deps.sh installs it)"
    done
}

# geometry ID: sets X, Y, WIDTH and HEIGHT of a window; fails once the window is gone.
geometry() {
    local shell
    shell=$(xdo getwindowgeometry --shell "$1" 2>/dev/null) || return 1
    eval "$shell"
}

# The program's visible windows, one a line: id, left, top, width, height.
windows() {
    local id
    for id in $(xdo search --onlyvisible --pid "$app_pid" 2>/dev/null); do
        geometry "$id" && echo "$id $X $Y $WIDTH $HEIGHT"
    done
}
window_count() { windows | wc -l; }
more_windows_than() { test "$(window_count)" -gt "$1"; }
window_count_is() { test "$(window_count)" -eq "$1"; }

# The splash is the program's frameless 400 x 300 window; the main window has the title.
splash_shown() { windows | grep -q ' 400 300$'; }
splash_gone() { ! splash_shown; }

# find_window TITLE: sets ID, X, Y, WIDTH and HEIGHT of the visible window of that title that
# is not the splash (which shares the main window's title).
find_window() {
    local id
    for id in $(xdo search --onlyvisible --name "^$1\$" 2>/dev/null); do
        geometry "$id" || continue
        [ "$WIDTH $HEIGHT" != "400 300" ] && ID=$id && return 0
    done
    return 1
}

# main_window_found: sets main_id, main_x, main_y, main_width, main_height and menu_height (the
# client area is the menu bar plus 544 high).
main_window_found() {
    find_window "$main_title" || return 1
    main_id=$ID main_x=$X main_y=$Y main_width=$WIDTH main_height=$HEIGHT
    menu_height=$((HEIGHT - 544))
}

# click X Y: a left click at a point of the main window's client area.
click() { xdo mousemove $((main_x + $1)) $((main_y + $2)) click 1; }

# open_menu X: clicks the menu bar entry at X and waits for its drop-down list.
open_menu() {
    local before
    before=$(window_count)
    click "$1" $((menu_height / 2))
    wait_until 10 "drop-down menu" more_windows_than "$before"
}

# open_journal: "Анализ" > "Журнал измерений…"; the journal opens beside the main window, on the
# screen and clear of the main window's band of the setup list, the measure button and the fields
# (the menu bar plus 100 high): to its right, or lower down. Sets journal_id, journal_x,
# journal_y and journal_height.
open_journal() {
    open_menu "$ANALYSIS_MENU"
    xdo key Down Return
    wait_until 10 "journal window" find_window "Журнал измерений"
    journal_id=$ID journal_x=$X journal_y=$Y journal_height=$HEIGHT
    local screen_width screen_height
    read -r screen_width screen_height < <(xdo getdisplaygeometry)
    [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le "$screen_width" ] &&
        [ $((Y + HEIGHT)) -le "$screen_height" ] ||
        fail "the journal at $X,$Y ${WIDTH}x$HEIGHT is not within the screen"
    [ "$X" -ge $((main_x + main_width)) ] || [ "$Y" -ge $((main_y + menu_height + 100)) ] ||
        fail "the journal at $X,$Y covers the main window's fields"
}

# measure: clicks "Выполнить измерение", the button below the setup list.
measure() { click $((2 + 8 + 124)) $((menu_height + 2 + 56 + 12)); }

clipboard_text_is() { [ "$(clip -o 2>/dev/null)" = "$1" ]; }

# choose_setup N: the N-th item of "Лабораторная установка" (1 to 3).
choose_setup() {
    local before
    before=$(window_count)
    open_menu "$SETUP_MENU"
    for _ in $(seq "$1"); do xdo key Down; done
    xdo key Return
    wait_until 5 "closing of the setup menu" window_count_is "$before"
}

# enter_values K H: types K and H over the main window's fields, each read back; the
# measurement's click leaves H.
enter_values() {
    click $((305 + 48 + 60)) $((menu_height + 2 + 32 + 15))
    type_over_field "$1"
    xdo key Tab
    type_over_field "$2"
}

# field_holds TEXT: copies the whole text of the focused field and reads it back from the
# clipboard. Success means the field has the keyboard focus and holds exactly TEXT, whatever the
# machine's load did to earlier keys.
field_holds() {
    xdo key ctrl+a ctrl+c
    poll 2 clipboard_text_is "$1"
}

# type_over_field TEXT: types TEXT over the focused field's text until the field reads it back;
# keys lost on a busy machine, or taken by the name completer of a file dialog, are typed again.
type_over_field() {
    local attempt
    for attempt in 1 2 3 4 5; do
        xdo key ctrl+a
        # Slower at each attempt: a busy machine drops keys that come too fast.
        xdo type --delay $((20 * attempt)) "$1"
        field_holds "$1" && return 0
        echo "the field does not read '$1' after typing it (attempt $attempt)"
    done
    fail "could not type '$1' into the focused field"
}

# close_splash: a click closes the splash screen, if the program shows one.
close_splash() {
    if splash_shown; then
        xdo mousemove 512 384 click 1
        wait_until 5 "closing of the splash after a click" splash_gone
    fi
}

# in_analysis X Y, in_journal X Y: a left click at a point of the analysis window or the journal
# window, whose places the scripts keep in analysis_x/analysis_y and journal_x/journal_y.
in_analysis() { xdo mousemove $((analysis_x + $1)) $((analysis_y + $2)) click 1; }
in_journal() { xdo mousemove $((journal_x + $1)) $((journal_y + $2)) click 1; }

# save_journal [NAME]: «Сохранить…» of the journal (at buttons_y) through the real dialog with the
# proposed name, which must be NAME (by default that of a session without a student, group or
# variant); sets saved to the file written and copies it into the artifacts.
save_journal() {
    local before name=${1:-Журнал.csv}
    before=$(window_count)
    in_journal 143 "$buttons_y"
    wait_until 10 "save dialog" more_windows_than "$before"
    wait_until 20 "proposed name $name in the focused name field" field_holds "$name"
    xdo key Return
    saved="$work/saved/$name"
    wait_until 10 "file $name" test -f "$saved"
    wait_until 10 "closing of the save dialog" window_count_is "$before"
    cp "$saved" "$artifacts/Журнал.csv"
    echo "saved journal:"
    cat "$saved"
}

clipboard_starts_with() { clip -o 2>/dev/null | head -n 1 | grep -q "^$1"; }

program_ended() { test -f "$work/app.status"; }

# start_x_server [WIDTHxHEIGHT]: an X server of our own on the first free display, by default
# 1024 x 768 so that the main window is not maximised; clears the artifacts and makes the
# program's folders.
start_x_server() {
    rm -rf "$artifacts"
    mkdir -p "$artifacts" "$work/home" "$work/runtime" "$work/saved"
    chmod 700 "$work/runtime"
    Xvfb -displayfd 3 -screen 0 "${1:-1024x768}x24" -nolisten tcp -noreset 3>"$work/display" \
        >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    wait_until 10 "display number from Xvfb" test -s "$work/display"
    DISPLAY=":$(cat "$work/display")"
    export DISPLAY
    echo "X server on $DISPLAY"
}

# start_program [OPTION...]: the installed detector-lab with the options, seeded from the clock
# unless they say otherwise, as a student starts it. It
# sees nothing of the developer's desktop and settings and starts in the folder where the save
# dialog is to open. Its exit status is collected in the background so that waiting for its
# end stays bounded; the main window's place is set once it shows.
start_program() {
    (
        cd "$work/saved"
        env -u QT_QPA_PLATFORMTHEME -u QT_STYLE_OVERRIDE -u SESSION_MANAGER \
            -u DBUS_SESSION_BUS_ADDRESS -u XDG_CURRENT_DESKTOP -u WAYLAND_DISPLAY \
            QT_QPA_PLATFORM=xcb HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
            XDG_RUNTIME_DIR="$work/runtime" LANG=C.UTF-8 \
            "$prefix/bin/detector-lab" "$@" </dev/null >"$work/app.out" 2>"$work/app.err" &
        echo $! >"$work/app.pid"
        status=0
        wait $! || status=$?
        # Written whole, then renamed: a reader never sees the file empty.
        echo "$status" >"$work/app.status.part"
        mv "$work/app.status.part" "$work/app.status"
    ) >/dev/null 2>&1 &
    wait_until 5 "start of the program" test -s "$work/app.pid"
    app_pid=$(cat "$work/app.pid")
    wait_until 20 "main window titled '$main_title'" main_window_found
}

# question_found: sets question_id, question_x and question_y of a box of the program's that is
# neither the main window nor the splash (they share its title).
question_found() {
    local id
    for id in $(xdo search --onlyvisible --name "^$main_title\$" 2>/dev/null); do
        [ "$id" != "$main_id" ] && geometry "$id" && [ "$WIDTH $HEIGHT" != "400 300" ] || continue
        question_id=$id question_x=$X question_y=$Y
        return 0
    done
    return 1
}

question_gone() { ! question_found; }

# answer_question KEY: the underlined letter of one of the question box's buttons. A click on the
# box's icon gives it the keyboard; a key lost on a busy machine (a Cyrillic letter is typed by
# remapping a key, which the program may see late) is typed again, slower, until the box goes.
answer_question() {
    local attempt
    for attempt in 1 2 3 4 5; do
        question_found || return 0
        xdo mousemove $((question_x + 30)) $((question_y + 25)) click 1
        xdo type --delay $((50 * attempt)) "$1"
        poll 3 question_gone && return 0
        echo "the question box did not take the key $1 (attempt $attempt)"
    done
    fail "the question box did not take the key $1"
}

# choose_exit: "Выход", the last item of "Файл".
choose_exit() {
    open_menu "$FILE_MENU"
    xdo key Down Down Down Return
}

# exit_without_saving: "Выход" while the journal holds rows that no file has: the program asks
# whether to save the journal, and «Не сохранять» (its underlined letter Н) ends it.
exit_without_saving() {
    choose_exit
    wait_until 10 "question whether to save the journal" question_found
    shot save-question
    answer_question н
    wait_for_exit
}

# wait_for_exit: waits for the end of the program after "Выход", which must give status 0.
wait_for_exit() {
    wait_until 10 "end of the program after Выход" program_ended
    app_pid=""
    local status
    status=$(cat "$work/app.status")
    [ "$status" = 0 ] || fail "the program ended with status $status"
}
