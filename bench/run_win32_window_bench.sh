#!/usr/bin/env bash
# The Win32 window under Wine on a large folder file, against dorvane-cli.exe doing the same
# work under Wine in the same run: the time from a click on the folder to its list shown,
# Extract All against `extract`, and Recover against `recover`. The window is driven and
# timed from outside its process by window_probe.exe (tests/windows). Targets: the list
# within 0.5 s of the click; Extract All and Recover each within 1.5 x the command line.
# Needs WINEPREFIX (a prefix of its own) and DISPLAY (an X server, e.g. Xvfb), as
# tests/windows/window_checks.sh does.
#   bench/run_win32_window_bench.sh FOLDER.dbx [BUILD_DIR [OUTPUT_DIR]]
#   (defaults build/windows and $TMPDIR/dorvane-win32-bench; the folder file is only read)
set -euo pipefail
cd "$(dirname "$0")/.."
file=$(realpath "$1")
build=${2:-build/windows}
dir=${3:-${TMPDIR:-/tmp}/dorvane-win32-bench}
: "${WINEPREFIX:?set WINEPREFIX to a prefix of its own}"
: "${DISPLAY:?set DISPLAY to an X server}"
export WINEDEBUG=${WINEDEBUG:--all}
window="$build/src/ui/dorvane.exe"
cli="$build/src/cli/dorvane-cli.exe"
probe="$build/tests/windows/window_probe.exe"
rm -rf "$dir"
mkdir -p "$dir/cli" "$dir/window"
trap 'rm -rf "$dir"' EXIT

# Wine's helpers may keep a pipe open after the program ends: outputs go through a file.
run() { wine "$@" > "$dir/run.txt" 2> /dev/null; tr -d '\r' < "$dir/run.txt"; }
probe() { run "$probe" "$@"; }
windows_path() { echo "Z:$(cd "$(dirname "$1")" && pwd | tr '/' '\\')\\$(basename "$1")"; }
click() {
    local place
    place=$(probe "$@")
    # shellcheck disable=SC2086 # "X Y"
    xdotool mousemove $place click 1
}
ms() { echo $((($2 - $1) / 1000000)); }
ratio() { awk -v w="$1" -v c="$2" 'BEGIN { printf "%.2f", w / c }'; }
wfile=$(windows_path "$file")
cat "$file" > /dev/null

echo "folder: $file"

# The window, on the demo store so that it starts without a box, with the folder opened.
wine reg add 'HKCU\Software\Microsoft\Outlook Express' /v "Store Root" /t REG_SZ /f \
    /d "$(windows_path "$build/demo/store")" > /dev/null 2>&1
wine "$window" > /dev/null 2>&1 &
window_pid=$!
click button-point "Open Archive"
probe open-file "$wfile" > /dev/null
probe wait-idle > /dev/null
node=$(probe tree-point "$(basename "$file")")
# shellcheck disable=SC2086 # "X Y"
echo "click to list shown: $(probe timed-click $node) ms, $(probe rows 0) rows (target 500 ms)"

# Recover, against the command line started and ended under Wine as a user runs it.
start=$(date +%s%N)
run "$cli" recover "$wfile" > /dev/null
cli_recover=$(ms "$start" "$(date +%s%N)")
# shellcheck disable=SC2046 # "X Y"
window_recover=$(probe timed-click $(probe button-point Recover))
recovered=$(probe box)
probe wait-idle > /dev/null
echo "recover: window $window_recover ms, dorvane-cli.exe $cli_recover ms," \
    "ratio $(ratio "$window_recover" "$cli_recover") (target 1.5); ${recovered#*	}"

# Extract All of the listed folder (a click lists it again after Recover), against the
# command line's extract.
# shellcheck disable=SC2086 # "X Y"
probe timed-click $node > /dev/null
click button-point "Extract All"
window_extract=$(probe browse "$(windows_path "$dir/window")" timed)
probe wait-idle > /dev/null
probe close > /dev/null
wait "$window_pid"
start=$(date +%s%N)
run "$cli" extract "$wfile" "$(windows_path "$dir/cli")" > /dev/null
cli_extract=$(ms "$start" "$(date +%s%N)")
echo "extract all: window $window_extract ms, dorvane-cli.exe $cli_extract ms," \
    "ratio $(ratio "$window_extract" "$cli_extract") (target 1.5);" \
    "files $(find "$dir/window" -name '*.eml' | wc -l) and $(find "$dir/cli" -name '*.eml' | wc -l)"
