#!/usr/bin/env bash
# Runs the installed program on an X server of its own and ends it as a crash would: started
# with a seed, three measurements, then `kill -9`. Started again, it offers the session back;
# «Да» goes on with it, one more measurement follows, the journal is saved through the real
# dialog and the teacher's check finds every row of the file «совпадает», the new one standing
# where the generator stood after the third. Then the saved journal opened by --journal goes on,
# and a logout's SIGTERM ends the program, leaving its recovery file for the next start. Every
# wait is bounded.
# Usage: recovery_test.sh PREFIX ARTIFACTS_DIR
set -euo pipefail
prefix=$(realpath "$1") artifacts=$2
source "$(dirname "$0")/x_session.sh"

seed=2024
state="$work/home/.local/share/detector-lab"

# The recovery file of the running program (those set aside have other names).
recovery_file() { compgen -G "$state/recovery-[0-9]*-[0-9]*.csv" | head -n 1; }
# recovery_rows_are N: the recovery file holds a header and N rows.
recovery_rows_are() {
    local file
    file=$(recovery_file) && [ "$(tr -d '\r' <"$file" | wc -l)" -eq $(($1 + 1)) ]
}

# end_abruptly SIGNAL STATUS: sends the signal and waits for the end with that exit status.
end_abruptly() {
    kill "-$1" "$app_pid"
    wait_until 10 "end of the program after SIG$1" program_ended
    [ "$(cat "$work/app.status")" = "$2" ] ||
        fail "the program ended with status $(cat "$work/app.status") after SIG$1, not $2"
    rm -f "$work/app.status" "$work/app.pid"
    app_pid=""
}

require_tools Xvfb xdotool xclip import
start_x_server
start_program --seed "$seed"
close_splash
enter_values 2.5 40
measure
choose_setup 2
enter_values 1.5 30
measure
choose_setup 3
enter_values 3 120
measure
wait_until 10 "recovery file with three rows" recovery_rows_are 3
cp "$(recovery_file)" "$artifacts/recovery-before-kill.csv"
shot three-rows
end_abruptly KILL 137
[ -n "$(recovery_file)" ] || fail "kill -9 took the recovery file with it"

# The next start offers the session; «Да» (its letter Д) goes on with it.
start_program
wait_until 20 "offer to restore the session" question_found
shot restore-offer
answer_question д
choose_setup 2
enter_values 2 35
measure
wait_until 10 "recovery file with four rows" recovery_rows_are 4
open_journal
shot restored-journal "$journal_id"

buttons_y=$((journal_height - 23))
save_journal

# The three rows are those the killed program wrote, to the byte; the fourth goes on from the
# third with the session's seed: a detection takes 2 400 000 steps of the generator.
tr -d '\r' <"$saved" | sed -n 2,4p | diff - <(tr -d '\r' <"$artifacts/recovery-before-kill.csv" |
    sed -n 2,4p) || fail "the restored rows are not those of the killed session"
rows=$(tail -c +4 "$saved" | tr -d '\r' | tail -n +2)
[ "$(wc -l <<<"$rows")" -eq 4 ] || fail "the saved journal has not four rows"
read -r third_seed third_position < <(sed -n 3p <<<"$rows" | awk -F';' '{ print $17, $18 }')
read -r fourth_seed fourth_position < <(sed -n 4p <<<"$rows" | awk -F';' '{ print $17, $18 }')
[ "$third_seed $fourth_seed" = "$seed $seed" ] || fail "the rows do not carry the seed $seed"
[ "$fourth_position" = $((third_position + 2400000)) ] ||
    fail "the new row stands at $fourth_position, not after the third at $third_position"

status=0
"$prefix/bin/detector-measure" verify --rows "$saved" >"$artifacts/verify.txt" 2>&1 || status=$?
cat "$artifacts/verify.txt"
[ "$status" = 0 ] || fail "verify exited $status"
[ "$(grep -c ': совпадает' "$artifacts/verify.txt")" = 4 ] || fail "not every row matches"

# The journal is saved: "Выход" asks nothing, and the quit takes the recovery file.
choose_exit
wait_for_exit
[ -z "$(recovery_file)" ] || fail "the quit left the recovery file $(recovery_file)"

# The saved journal opened at the start goes on: its next row is the session's fifth. Then a
# logout: SIGTERM leaves the session in its recovery file for the next start.
rm -f "$work/app.status" "$work/app.pid"
start_program --journal "$saved"
close_splash
question_found && fail "a message or a question came with the journal: see the screenshot"
measure
wait_until 10 "recovery file with the journal's four rows and a fifth" recovery_rows_are 5
end_abruptly TERM 0
recovery_rows_are 5 || fail "SIGTERM did not leave the recovery file with its rows"
cp "$(recovery_file)" "$artifacts/recovery-after-sigterm.csv"
ls -la "$state" >"$artifacts/state-folder.txt"
echo "recovery passed; screenshots in $artifacts"
