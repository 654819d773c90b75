#!/usr/bin/env bash
# upload of the 8-folder, 100,000-message bench store to a Dovecot of its own on 127.0.0.1
# (STARTTLS), then the same upload again, when every message is already there; beside them
# export-store of the same store to .eml files, which reads the same messages. Each round
# starts a fresh server; the best of each is printed with the first run's rate.
# Usage: bench/run_upload_bench.sh [BUILD_DIR [ROUNDS]]   (default build/default, 3)
# The store is made in $DORVANE_BENCH_DIR (default /tmp/dorvane-bench) when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
source tests/test_helpers.sh
source tests/upload/dovecot.sh
build=${1:-build/default}
rounds=${2:-3}
cli=$build/src/cli/dorvane-cli
dir=${DORVANE_BENCH_DIR:-/tmp/dorvane-bench}
mkdir -p "$dir"
[ -f "$dir/store/folders.dbx" ] || "$build/bench/dorvane-bench-store" "$dir/store" 100000 8
cat "$dir/store/"*.dbx > /dev/null
export DORVANE_IMAP_PASSWORD=secret

now() { date +%s%N; }
best_first=999999999 best_rerun=999999999 best_export=999999999
for round in $(seq "$rounds"); do
    start_dovecot
    url="imap://test@127.0.0.1:$IMAP_PORT"
    sync; sleep 2
    start=$(now)
    "$cli" upload "$dir/store/folders.dbx" "$url" --ca-file "$DOVECOT_DIR/cert.pem" > "$dir/upload.out"
    ms=$(( ($(now) - start) / 1000000 )); (( ms < best_first )) && best_first=$ms
    grep -q ' 100000 messages uploaded, 0 already there, 0 failures' "$dir/upload.out"
    sync; sleep 2
    start=$(now)
    "$cli" upload "$dir/store/folders.dbx" "$url" --ca-file "$DOVECOT_DIR/cert.pem" > "$dir/upload.out"
    ms=$(( ($(now) - start) / 1000000 )); (( ms < best_rerun )) && best_rerun=$ms
    grep -q ' 0 messages uploaded, 100000 already there, 0 failures' "$dir/upload.out"
    stop_dovecot
    rm -rf "$DOVECOT_DIR/Maildir"
    rm -rf "$dir/out-eml"
    sync; sleep 2
    start=$(now)
    "$cli" export-store "$dir/store/folders.dbx" "$dir/out-eml" > /dev/null
    ms=$(( ($(now) - start) / 1000000 )); (( ms < best_export )) && best_export=$ms
    rm -rf "$dir/out-eml"
done
printf '%-28s %7d ms  %6d messages/s\n' "upload" "$best_first" $(( 100000 * 1000 / best_first ))
printf '%-28s %7d ms  %5d%% of the upload\n' "upload again (all there)" "$best_rerun" \
    $(( best_rerun * 100 / best_first ))
printf '%-28s %7d ms\n' "export-store (eml)" "$best_export"
