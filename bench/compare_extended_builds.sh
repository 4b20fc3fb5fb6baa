#!/usr/bin/env bash
# Runs the same detector-measure commands from two build folders, one with the x87 long double
# and one with the software double-extended type (-DDETECTOR_SOFT_EXTENDED=ON, or a build for
# aarch64, run under qemu, or for wasm, run by node), on the straightforward path and on the
# default kernel level, and compares the outputs byte for byte.
#
#     bench/compare_extended_builds.sh build-ci build-soft
#     bench/compare_extended_builds.sh build-ci build-wasm
set -uo pipefail
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

# The command that starts a build's tool here: through node or qemu where it needs one.
toolCommand() {
    local tool="$1/cli/detector-measure"
    if [[ -f $tool.js ]]; then
        echo "node $(realpath "$tool.js")"
    elif file -b "$tool" | grep -q aarch64; then
        echo "qemu-aarch64 $(realpath "$tool")"
    else
        realpath "$tool"
    fi
}
read -ra hardware <<<"$(toolCommand "$1")"
read -ra software <<<"$(toolCommand "$2")"

# The tool's golden commands, which run in the folder of the test journals.
golden="$(dirname "$0")/../tests/cli/golden_outputs.txt"
fixtures="$(cd "$(dirname "$0")/../tests/journal_check/fixtures" && pwd)"
mapfile -t commands < <(sed -n 's/^\$ //p' "$golden")

differences=0
for path in reference default; do
    for i in "${!commands[@]}"; do
        read -ra args <<<"${commands[$i]}"
        if [[ $path == reference ]]; then
            (cd "$fixtures" && DETECTOR_MODEL_PATH=reference "${hardware[@]}" "${args[@]}") >"$out/h" 2>&1
            (cd "$fixtures" && DETECTOR_MODEL_PATH=reference "${software[@]}" "${args[@]}") >"$out/s" 2>&1
        else
            (cd "$fixtures" && "${hardware[@]}" "${args[@]}") >"$out/h" 2>&1
            (cd "$fixtures" && "${software[@]}" "${args[@]}") >"$out/s" 2>&1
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
