#!/usr/bin/env bash
# Records what the programs print and save in a fixed session, one file per output, into the
# folder given (default: recorded-session/): the tool's readings in every form, its series in
# all three formats, its messages, and the journal's and the analysis window's texts as the
# widget tests make them. Recording before and after a change that must not alter any output
# and comparing the folders (diff -r) shows whether it did. Build first (cmake --build --preset ci).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build-ci}
out=$(realpath -m "${1:-recorded-session}")
tool=$build/cli/detector-measure
rm -rf "$out"
mkdir -p "$out/tool" "$out/windows"

n=0
# Standard output, standard error and exit status of one call, in a file named by its number.
run() {
    n=$((n + 1))
    local file
    file=$(printf '%s/tool/%03d' "$out" "$n")
    printf '%s\n' "$*" >"$file.args"
    set +e
    "$tool" "$@" >"$file.out" 2>"$file.err"
    echo $? >"$file.status"
    set -e
}

for seed in 0 42 4294967295; do
    run --seed $seed variance false-alarm detection
    run --seed $seed --json variance false-alarm detection
    run --seed $seed --theory variance false-alarm detection
    run --seed $seed --theory --json variance false-alarm detection
    run --seed $seed --runs 3 --gain 2.5 --threshold 40 variance false-alarm detection
    run --seed $seed --theory variance@1@25 detection@5@120 false-alarm@2@40 variance@0.3
    run --seed $seed --theory --json variance@1000@5000 false-alarm@0.125@3.3 detection@7.25@250
done
run --seed 7 --theory false-alarm@1@0 detection@1000@0.25 variance@12.5@0.1
run --seed 7 --theory --json false-alarm@1@0 detection@1000@0.25 variance@12.5@0.1
run --help
run
run --seed 4294967296 variance
run --gain 1001 variance
run --threshold -1 variance
run variance@1@2@3
run noise
run --seed 1 --bogus variance

for seed in 0 5 4000000000; do
    for format in "" --csv --json; do
        run series --seed $seed $format --threshold 20:30:5 roc
        run series --seed $seed $format --runs 2 --gain 1.5 --threshold 0:45:7.5 false-alarm
        run series --seed $seed $format --runs 3 --gain 4 --threshold 60:140:20 detection
        run series --seed $seed $format --runs 2 --gain 0.5:6:0.5 --threshold 20 detection
        run series --seed $seed $format --gain 1:3:0.25 --threshold 25 false-alarm
        run series --seed $seed $format --runs 2 --gain 2 --threshold 0:120:10 roc
    done
done
run series --help
run series --threshold 20:30:5
run series --gain 1:2:1 --threshold 1:2:1 roc
run series --threshold 20:30:5 noise

DETECTOR_RECORD_DIR="$out/windows" "$build/tests/ui/main_window_tests" --gtest_filter='SessionRecord.*' \
    >"$out/windows.log" 2>&1 || { cat "$out/windows.log"; exit 1; }
rm "$out/windows.log"
# The journal stamps each row with the clock; the rest of a row is the session's.
sed -i -E 's/[0-9]{2}:[0-9]{2}:[0-9]{2}/HH:MM:SS/g' "$out"/windows/journal*.tsv \
    "$out"/windows/journal.csv
echo "recorded $n calls of the tool and $(ls "$out/windows" | wc -l) window texts in $out"
