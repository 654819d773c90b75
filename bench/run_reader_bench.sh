#!/usr/bin/env bash
# The window's reader opening a 10 MB message with four base64 attachments (the message of
# bench/run_show_bench.sh), offscreen and warm: Read Message until the reader is laid out
# and painted. Target: under 150 ms. Then Show Source of that message, once (no target: the
# user asks for it).
# Usage: bench/run_reader_bench.sh [BUILD_DIR]   (default build/default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
source tests/test_helpers.sh
make_temp_dir work reader-bench
file=$work/Big.dbx
"$build/bench/dorvane-bench-big-message" "$file" 10 > /dev/null
cat "$file" > /dev/null
echo "stored message: $(stat -c %s "$file") bytes in the file"
# Qt wants a runtime directory of its own; without one it leaves /tmp/runtime-$USER.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
# Left out: the offscreen platform's notes on what it cannot do (raise a window, ...), and
# the start-up's error box, since the window opens on no store before it opens the file.
QT_QPA_PLATFORM=offscreen "$build/bench/ui/dorvane-reader-bench" "$file" "$work" \
    2> >(grep -v -e '^This plugin does not support' -e '^error box: Cannot open file /folders.dbx' >&2)
