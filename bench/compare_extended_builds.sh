#!/usr/bin/env bash
# Runs the same detector-measure commands from two build folders, one with the x87 long double
# and one with the software double-extended type (-DDETECTOR_SOFT_EXTENDED=ON), on the
# straightforward path and on the default kernel level, and compares the outputs byte for byte.
#
#     bench/compare_extended_builds.sh build-ci build-soft
set -uo pipefail
hardware="$1/cli/detector-measure"
software="$2/cli/detector-measure"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

commands=(
    "--seed 42 variance@2.5@40 false-alarm@1.5@30 detection@3@120"
    "--seed 0 --json variance false-alarm detection"
    "--seed 0 --theory variance false-alarm detection"
    "--seed 17 --gain 0.37 --threshold 4.5 --runs 2 --json --theory variance false-alarm detection"
    "--seed 7 --json --theory variance@1e-310 false-alarm@4.9e-324@0 detection@1000@5000 variance@-0"
    "--seed 9 --theory variance@1000 detection@2.5e-17@100 detection@6e-18@99.99 false-alarm@2.2e-308@0"
    "series --seed 7 --gain 1.5 --threshold 0:45:7.5 --json false-alarm"
    "series --seed 3 --runs 2 --gain 0:6:1.5 --threshold 20 --csv detection"
    "series --seed 1 --runs 3 --threshold 0:150:1.5 roc"
    "series --seed 5 --runs 2 --false-alarm 0.01 --gain 0.5:4:0.5 --json detection"
    "series --seed 2 --gain 1e-300:1000:100 --threshold 0 --json false-alarm"
)

differences=0
for path in reference default; do
    for i in "${!commands[@]}"; do
        read -ra args <<<"${commands[$i]}"
        if [[ $path == reference ]]; then
            DETECTOR_MODEL_PATH=reference "$hardware" "${args[@]}" >"$out/h" 2>&1
            DETECTOR_MODEL_PATH=reference "$software" "${args[@]}" >"$out/s" 2>&1
        else
            "$hardware" "${args[@]}" >"$out/h" 2>&1
            "$software" "${args[@]}" >"$out/s" 2>&1
        fi
        if cmp -s "$out/h" "$out/s"; then
            echo "same      ($path, $(wc -c <"$out/h") bytes) ${commands[$i]}"
        else
            echo "DIFFERENT ($path) ${commands[$i]}"
            differences=$((differences + 1))
        fi
    done
done
echo "$differences of $((2 * ${#commands[@]})) outputs differ"
[[ $differences == 0 ]]
