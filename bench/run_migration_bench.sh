#!/usr/bin/env bash
# export-store of the 8-folder, 100,000-message bench store in each format against the .eml
# export, and with a manifest; then verify of the Maildir export's manifest against
# sha256sum over the same files. Formats alternate within each round and
# the best of each is printed, since the file system's speed drifts from run to run.
# Usage: bench/run_migration_bench.sh [BUILD_DIR [ROUNDS]]   (default build/default, 3)
# The store is made in $DORVANE_BENCH_DIR (default /tmp/dorvane-bench) when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
rounds=${2:-3}
cli=$build/src/cli/dorvane-cli
dir=${DORVANE_BENCH_DIR:-/tmp/dorvane-bench}
mkdir -p "$dir"
[ -f "$dir/store/folders.dbx" ] || "$build/bench/dorvane-bench-store" "$dir/store" 100000 8
cat "$dir/store/"*.dbx > /dev/null

settle() { sync; sleep 3; }
now() { date +%s%N; }
declare -A best
runs=(eml mbox thunderbird maildir eml+manifest maildir+manifest)
for run in "${runs[@]}"; do best[$run]=999999999; done
best[verify]=999999999 best[sha256sum]=999999999
for round in $(seq "$rounds"); do
    for run in "${runs[@]}"; do
        rm -rf "$dir/out-$run" "$dir/$run.jsonl"
        args=(--format "${run%+manifest}")
        [ "$run" = "${run%+manifest}" ] || args+=(--manifest "$dir/${run%+manifest}.jsonl")
        settle; start=$(now)
        "$cli" export-store "$dir/store/folders.dbx" "$dir/out-$run" "${args[@]}" > /dev/null
        ms=$(( ($(now) - start) / 1000000 )); (( ms < best[$run] )) && best[$run]=$ms
        [ "$run" = maildir+manifest ] || rm -rf "$dir/out-$run"
    done
    # Both read the same 100,000 files, warm in the cache after the first.
    out="$dir/out-maildir+manifest"
    find "$out" -path '*/cur/*' -type f -exec cat {} + > /dev/null
    start=$(now)
    "$cli" verify "$dir/maildir.jsonl" > /dev/null
    ms=$(( ($(now) - start) / 1000000 )); (( ms < best[verify] )) && best[verify]=$ms
    start=$(now)
    find "$out" -path '*/cur/*' -type f -exec sha256sum {} + > /dev/null
    ms=$(( ($(now) - start) / 1000000 )); (( ms < best[sha256sum] )) && best[sha256sum]=$ms
    rm -rf "$out"
    echo "round $round done"
done
for run in "${runs[@]}"; do
    printf '%-30s %6d ms  (%s of eml)\n' "export-store $run" \
        "${best[$run]}" "$(awk -v a="${best[$run]}" -v b="${best[eml]}" 'BEGIN { printf "%.2fx", a / b }')"
done
printf '%-30s %6d ms\n' "verify (maildir manifest)" "${best[verify]}"
printf '%-30s %6d ms\n' "sha256sum over the files" "${best[sha256sum]}"
echo "(best of $rounds rounds; targets: each format within 1.5x of the .eml export, verify no slower than sha256sum)"
