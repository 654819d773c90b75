#!/usr/bin/env bash
# The window's Recover and Extract All of the 100,000-message bench folder, offscreen,
# against dorvane-cli recover and extract of the same file in the same run, on a warm cache.
# Target: each within 1.5 x the command line's time.
# Usage: bench/run_window_bench.sh [BUILD_DIR]   (default build/default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
dir=/tmp/dorvane-bench
file=$dir/Inbox.dbx
mkdir -p "$dir"
[ -f "$file" ] || "$build/bench/dorvane-bench-folder" "$file" 100000
cat "$file" > /dev/null
# Qt wants a runtime directory of its own; without one it leaves /tmp/runtime-$USER.
export XDG_RUNTIME_DIR=$dir/runtime
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

ms() { echo $(( ($2 - $1) / 1000000 )); }
rm -rf "$dir/cli-extract" "$dir/window-extract"
start=$(date +%s%N)
"$build/src/cli/dorvane-cli" recover "$file" > /dev/null 2>&1
end=$(date +%s%N)
echo "dorvane-cli recover: $(ms "$start" "$end") ms"
start=$(date +%s%N)
"$build/src/cli/dorvane-cli" extract "$file" "$dir/cli-extract"
end=$(date +%s%N)
echo "dorvane-cli extract: $(ms "$start" "$end") ms"
mkdir -p "$dir/window-extract"
QT_QPA_PLATFORM=offscreen "$build/bench/ui/dorvane-window-bench" "$file" "$dir/window-extract"
rm -rf "$dir/cli-extract" "$dir/window-extract"
