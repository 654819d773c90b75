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
# With SKIP_EXTRACT=1 the two extracts are left out: under Wine each file written costs a
# few round trips to the Wine server, and on a busy machine 100,000 files take hours.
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
# A command's wall time and its processor time (user and system), in milliseconds:
# "WALL CPU". On a machine shared with other
# work the wall time follows their load; the processor time does not.
timed() {
    local TIMEFORMAT='%R %U %S'
    { time "$@" > /dev/null 2>&1; } 2> "$dir/time.txt"
    awk '{ printf "%d %d\n", $1 * 1000, ($2 + $3) * 1000 }' "$dir/time.txt"
}
# The processor time a process has used so far, in milliseconds (utime and stime, in
# clock ticks).
processor_time() {
    awk -v tick="$(getconf CLK_TCK)" '{ printf "%d", ($14 + $15) * 1000 / tick }' "/proc/$1/stat"
}
# A run of the window that a probe command starts and times: "WALL CPU".
window_timed() {
    local before wall
    before=$(processor_time "$window_pid")
    wall=$(probe "$@")
    echo "$wall $(($(processor_time "$window_pid") - before))"
}
ratio() { awk -v w="$1" -v c="$2" 'BEGIN { printf "%.2f", w / c }'; }
# "WALL CPU" of the window and of the command line, with their ratios.
compare() {
    read -r window_wall window_cpu <<< "$1"
    read -r cli_wall cli_cpu <<< "$2"
    echo "window $window_wall ms (cpu $window_cpu ms), dorvane-cli.exe $cli_wall ms" \
        "(cpu $cli_cpu ms), ratio $(ratio "$window_wall" "$cli_wall")" \
        "(cpu $(ratio "$window_cpu" "$cli_cpu")) (target 1.5)"
}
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
read -r wall cpu <<< "$(window_timed timed-click $node)"
echo "click to list shown: $wall ms (cpu $cpu ms), $(probe rows 0) rows (target 500 ms)"

# Recover, against the command line started and ended under Wine as a user runs it.
cli_recover=$(timed wine "$cli" recover "$wfile")
# shellcheck disable=SC2046 # "X Y"
window_recover=$(window_timed timed-click $(probe button-point Recover))
recovered=$(probe box)
probe wait-idle > /dev/null
echo "recover: $(compare "$window_recover" "$cli_recover"); ${recovered#*	}"

if [ "${SKIP_EXTRACT:-0}" = 1 ]; then
    probe close > /dev/null
    wait "$window_pid"
    exit 0
fi

# Extract All of the listed folder (a click lists it again after Recover), against the
# command line's extract.
# shellcheck disable=SC2086 # "X Y"
probe timed-click $node > /dev/null
click button-point "Extract All"
window_extract=$(window_timed browse "$(windows_path "$dir/window")" timed)
probe wait-idle > /dev/null
probe close > /dev/null
wait "$window_pid"
cli_extract=$(timed wine "$cli" extract "$wfile" "$(windows_path "$dir/cli")")
echo "extract all: $(compare "$window_extract" "$cli_extract");" \
    "files $(find "$dir/window" -name '*.eml' | wc -l) and $(find "$dir/cli" -name '*.eml' | wc -l)"
