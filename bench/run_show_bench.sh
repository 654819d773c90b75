#!/usr/bin/env bash
# `dorvane-cli show` of a 10 MB message with four base64 attachments, warm: the file is
# read once beforehand and the best and the median of seven runs are printed. Target:
# under 150 ms. Then the same with --save-attachments into an empty directory.
# Usage: bench/run_show_bench.sh [BUILD_DIR]   (default build/default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
source tests/test_helpers.sh
make_temp_dir work show-bench
file=$work/Big.dbx
offset=$("$build/bench/dorvane-bench-big-message" "$file" 10)
cat "$file" > /dev/null
cli=$build/src/cli/dorvane-cli

# Milliseconds of one run of the command given.
run_ms() {
    local start end
    start=$(date +%s%N)
    "$@" > /dev/null 2>&1
    end=$(date +%s%N)
    echo $(( (end - start) / 1000000 ))
}

report() {
    local label=$1
    shift
    local times=() i
    for i in 1 2 3 4 5 6 7; do times+=("$("$@")"); done
    IFS=$'\n' read -r -d '' -a sorted < <(printf '%s\n' "${times[@]}" | sort -n) || true
    echo "$label: best ${sorted[0]} ms, median ${sorted[3]} ms (target: under 150 ms)"
}

"$cli" show "$file" "$offset" | tail -n 6
echo "stored message: $(stat -c %s "$file") bytes in the file"
report "show" run_ms "$cli" show "$file" "$offset"
save_once() {
    local out
    out=$(mktemp -d "$work/saved.XXXXXX")
    run_ms "$cli" show "$file" "$offset" --save-attachments "$out"
}
report "show --save-attachments" save_once
