#!/usr/bin/env bash
# The Win32 window under Wine, driven as a user drives it: mouse clicks by xdotool on the
# places the window's controls report, and what the user sees read from outside the
# process by window_probe.exe (tree, list, status bar, message boxes). Each answer is
# compared with dorvane-cli.exe doing the same work, an independent reader of the same
# layers' output. Needs WINEPREFIX set to a throw-away prefix and DISPLAY to an X server
# (scripts/windows-check.sh starts Xvfb).
#   tests/windows/window_checks.sh BUILD_DIR
set -u
build=$1
: "${WINEPREFIX:?set WINEPREFIX to a throw-away prefix (scripts/windows-check.sh makes one)}"
: "${DISPLAY:?set DISPLAY to an X server}"
export WINEDEBUG=${WINEDEBUG:--all}
window="$build/src/ui/dorvane.exe"
cli="$build/src/cli/dorvane-cli.exe"
probe="$build/tests/windows/window_probe.exe"
# Beside the prefix, not in it: Wine's folder browser cannot select a folder inside the
# prefix by its Z: path.
out=$(dirname "$WINEPREFIX")/window_checks
rm -rf "$out"
mkdir -p "$out"
failures=0
passed=0
check() {  # check NAME EXPECTED ACTUAL
    if [ "$2" = "$3" ]; then
        echo "ok   $1"
        passed=$((passed + 1))
    else
        echo "FAIL $1: expected [$2], got [$3]"
        failures=$((failures + 1))
    fi
}
# Wine's helpers may keep a pipe open after the program ends: every output goes through a
# file (see the notes on Wine).
run() {  # run PROGRAM ARGS... -> its standard output, CR removed
    wine "$@" > "$out/run.txt" 2> /dev/null
    tr -d '\r' < "$out/run.txt"
}
probe() { run "$probe" "$@"; }
# A message without a stored time shows, and is named by, the moment it is shown: two
# programs never agree on it, so its Received text is left out of the comparisons.
steady() { awk -F '\t' 'BEGIN { OFS = "\t" } /Note without a date/ { $5 = "(now)" } { print }'; }
steady_names() { sed -E 's/(Note without a date_).*\.eml$/\1(now).eml/' | LC_ALL=C sort; }
# "yes" when two directories hold the same exported messages: the same names (but for the
# moment in undated ones) and, number by number, the same bytes.
same_exports() {
    [ "$(ls "$1" | steady_names)" = "$(ls "$2" | steady_names)" ] || { echo "no: names"; return; }
    local file number
    for file in "$1"/*.eml; do
        number=${file##*/}
        number=${number%%_*}
        cmp -s "$file" "$2/${number}_"*.eml || { echo "no: message $number"; return; }
    done
    echo yes
}
# The window may still be drawing what a command ended with: a check of what it shows asks
# again for a few seconds before it fails.
check_shown() {  # check_shown NAME EXPECTED PROBE-ARGS...
    local name=$1 expected=$2 actual
    shift 2
    for _ in $(seq 10); do
        actual=$(probe "$@")
        [ "$actual" = "$expected" ] && break
        sleep 0.5
    done
    check "$name" "$expected" "$actual"
}
click() {  # click WHAT ARGS...: a mouse click on the place the probe reports
    local place
    place=$(probe "$@")
    # shellcheck disable=SC2086 # "X Y"
    [ -n "$place" ] && xdotool mousemove $place click 1
}
# The window's menus cannot be read from outside under Wine: a click opens the first one
# and the keyboard walks from there (Right to the next menu, Up from the top to the last
# item).
menu() {  # menu KEYS...
    click menu-point
    sleep 0.5
    xdotool key "$@"
}
start_window() {
    wine "$window" > /dev/null 2>&1 &
    window_pid=$!
}
windows_path() { echo "Z:$(cd "$1" && pwd | tr '/' '\\')"; }
oe='HKCU\Software\Microsoft\Outlook Express'
store=$(windows_path "$build/demo/store")
inbox="$store\\Inbox.dbx"

# Start-up without a store: the error box names the drive-root catalogue, the tree is empty.
wine reg delete "$oe" /v "Store Root" /f > /dev/null 2>&1
wine reg delete 'HKCU\Identities' /f > /dev/null 2>&1
wine reg delete 'HKCU\Software\Dorvane' /v "Character Set" /f > /dev/null 2>&1
start_window
check "start-up error box" "dorvane	Cannot open file \\folders.dbx." "$(probe box)"
check "empty tree" "" "$(probe tree)"
probe close > /dev/null
wait "$window_pid"

wine reg add "$oe" /v "Store Root" /t REG_SZ /d "$store" /f > /dev/null 2>&1
start_window
# The tree: the catalogue's folders as the command line's tree shows them, without files.
expected_tree=$(run "$cli" tree "$store\\folders.dbx" | sed -E 's/ \[[^]]*\]$//')
check_shown "folder tree" "$expected_tree" tree
check_shown "nothing listed before a click" "0" rows 0

# Search with nothing listed says so and opens no dialog.
click button-point "Search Mail"
check "search with an empty list" \
    "dorvane	The Choosed mailbox does not has any email for search!" "$(probe box)"

# A click on a folder lists its messages with the command line's texts.
click tree-point Inbox
probe wait-idle > /dev/null
list=$(run "$cli" list "$inbox" | tail -n +2 | steady)
check "rows after a click" "$(echo "$list" | wc -l | tr -d ' ')
$list" "$(probe rows | steady)"
check_shown "status bar after a click" "20 messages	" status

# Keyboard moves in the tree select the next folder but load nothing; a click on it does.
xdotool windowfocus "$(xdotool search --name '^Dorvane$' | head -n 1)"
sleep 0.3
xdotool key Down
sleep 0.5
check "keyboard move: next folder, Inbox still listed" "Family
20" "$(probe tree-selected; probe rows 0)"
click tree-point Family
probe wait-idle > /dev/null
check_shown "click after a keyboard move loads" \
    "$(run "$cli" list "$store\\Family.dbx" | tail -n +2 | wc -l | tr -d ' ')" rows 0
click tree-point Inbox
probe wait-idle > /dev/null

# Header clicks: descending first, then ascending, whichever the column.
click header-point 6
probe wait-idle > /dev/null
check "first header click: Size descending" \
    "$(run "$cli" list "$inbox" --sort Size | tail -n +2 | steady)" "$(probe rows | tail -n +2 | steady)"
# The second sorts the list as the first left it: equal From texts keep that order.
click header-point 0
probe wait-idle > /dev/null
check "second header click: From ascending" \
    "$(run "$cli" list "$inbox" --sort From:asc | tail -n +2 | cut -f1)" "$(probe rows | tail -n +2 | cut -f1)"

# Find Message narrows the list as the command line's search does, and says by how much.
click button-point "Search Mail"
probe set-text TFormSearch 0 " Bob " > /dev/null
probe press TFormSearch "Find Now" > /dev/null
probe wait-idle > /dev/null
found=$(run "$cli" list "$inbox" --from Bob | tail -n +2)
check "search narrows the list" "$(echo "$found" | LC_ALL=C sort | steady)" \
    "$(probe rows | tail -n +2 | LC_ALL=C sort | steady)"
check_shown "status bar after a search" "Search: $(echo "$found" | wc -l | tr -d ' ') of 20 shown	" status
probe press TFormSearch Cancel > /dev/null

# Extract Selected without a selection says so and asks for no directory.
click button-point "Extract Selected"
check "extract selected without a selection" \
    "dorvane	Please Choose a message for extract at least!" "$(probe box)"

# Extract All after a fresh load writes what the command line writes, byte for byte.
click tree-point Inbox
probe wait-idle > /dev/null
mkdir -p "$out/window" "$out/cli"
click button-point "Extract All"
probe browse "$(windows_path "$out/window")" > /dev/null
probe wait-idle > /dev/null
run "$cli" extract "$inbox" "$(windows_path "$out/cli")" > /dev/null
check "extract all: the command line's files" "yes" "$(same_exports "$out/cli" "$out/window")"
check_shown "status bar after extract all" "20 messages	20 messages written to $(windows_path "$out/window")\\" status

# Extract All with the folder browser cancelled says why nothing was written.
click button-point "Extract All"
probe box cancel > /dev/null  # the folder browser
check "extract all cancelled" "dorvane	Please firstly CHOOSE A DIRECTORY or we can not save files" \
    "$(probe box)"

# Batch Mode: a row added through the add-file dialog, then Start writes what Extract All
# wrote.
mkdir -p "$out/batch"
click button-point "Batch Mode"
probe press TFrmbatch Add > /dev/null
probe set-text TFrmaddfile 0 "$inbox" > /dev/null
probe set-text TFrmaddfile 1 "$(windows_path "$out/batch")" > /dev/null
probe press TFrmaddfile "Add File" > /dev/null
probe press TFrmbatch Start > /dev/null
check "batch box" "dorvane	20 messages written from 1 files." "$(probe box)"
probe wait-idle > /dev/null
check "batch: the command line's files" "yes" "$(same_exports "$out/cli" "$out/batch")"
probe press TFrmbatch Close > /dev/null

# Recover: the command line's count of salvaged messages, in the box, the list and the
# status bar.
recovered=$(run "$cli" recover "$inbox" | tail -n +2 | wc -l | tr -d ' ')
click button-point Recover
check "recover box" "dorvane	$recovered messages recovered." "$(probe box)"
probe wait-idle > /dev/null
check_shown "recovered rows" "$recovered" rows 0
check_shown "status bar after recover" "$recovered messages	$recovered messages recovered" status

# Actions -> Character Set, the last item of the second menu: windows-1251 reads the Western
# subject's bytes as Cyrillic and is remembered in the registry; the first item, the
# system's code page, reads them as before and forgets the choice. A typed letter the set
# has no code for is refused rather than matched as a look-alike.
subject() { probe rows | grep -o 'Gr[^	]* aus K[^	]*' | head -n 1; }
menu Right Up Right Down Down Return
sleep 0.5
chosen_subject=$(subject)
remembered=$(run reg query 'HKCU\Software\Dorvane' /v "Character Set" |
    sed -nE 's/^ +Character Set +REG_SZ +//p')
click button-point "Search Mail"
probe set-text TFormSearch 0 "ü" > /dev/null
probe press TFormSearch "Find Now" > /dev/null
refused=$(probe box)
probe press TFormSearch Cancel > /dev/null
menu Right Up Right Return
sleep 0.5
check "character set from the menu" "GrьЯe aus Kцln
windows-1251
dorvane	\"ü\" cannot be found: windows-1251 has no code for some of its characters. Choose the mail's Character Set in the Actions menu.
Grüße aus Köln
0" "$chosen_subject
$remembered
$refused
$(subject)
$(run reg query 'HKCU\Software\Dorvane' /v "Character Set" | grep -c 'REG_SZ')"

# About: the last item of the last menu shows the about box with its texts and links.
menu Right Right Up Return
check "about box" "About Dorvane
Dorvane
Version $(sed -nE 's/^project\(Dorvane VERSION ([0-9.]+).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
Copyright © 2026 The Dorvane developers. MIT licence.
Web Site:
<a>https://dorvane.example.org/</a>
Tech Support:
<a>support@dorvane.example.org</a>
OK" "$(probe texts TAboutBox)"
probe press TAboutBox OK > /dev/null

# Help hands help.chm beside the program to the shell, which here starts a stand-in that
# writes down the file it was given; without the file, a box names the places it looked.
help="$(windows_path "$build/src/ui")\\help.chm"
help_installed="$(windows_path "$build/src/ui")\\..\\share\\dorvane\\help.chm"
wine reg add 'HKCR\chm.file\shell\open\command' /ve /t REG_SZ /f /d \
    "\"$(windows_path "$build/tests/windows")\\shell_record.exe\" \"$(windows_path "$out")\\shell.log\" \"%1\"" \
    > /dev/null 2>&1
click button-point Help
for _ in $(seq 20); do [ -s "$out/shell.log" ] && break; sleep 0.5; done
check "help: the help file to the shell" "$help" "$(tr -d '\r' < "$out/shell.log" 2> /dev/null)"
mv "$build/src/ui/help.chm" "$out/help.chm"
click button-point Help
check "help file missing" "dorvane	The help file is missing: it is not at $help nor at $help_installed." \
    "$(probe box)"
mv "$out/help.chm" "$build/src/ui/help.chm"

# Open DBX File: the chosen file alone in the tree, its messages in the list.
sent="$store\\Sent Items.dbx"
click button-point "Open Archive"
probe open-file "$sent" > /dev/null
probe wait-idle > /dev/null
check "open file: its node and rows" "Sent Items.dbx
$(run "$cli" list "$sent" | tail -n +2 | steady)" "$(probe tree; probe rows | tail -n +2 | steady)"

# A selected row is written to temp.eml beside the program, as the command line exports
# it; with no program for .eml files, View says where the message is.
mkdir -p "$out/sent"
run "$cli" extract "$sent" "$(windows_path "$out/sent")" > /dev/null
rm -f "$build/src/ui/temp.eml"
click row-point 0
probe wait-idle > /dev/null
check "preview: temp.eml" "yes" \
    "$(cmp -s "$build/src/ui/temp.eml" "$out/sent/1_"*.eml && echo yes || echo no)"
click button-point View
check "view without a program for .eml" \
    "dorvane	No program is set up to open .eml files. The message is saved as $(windows_path "$build/src/ui")\\temp.eml." \
    "$(probe box)"

# Extract Selected with rows 1, 3 and 5 selected writes those three, numbered 1 to 3.
for row in 2 4; do
    # shellcheck disable=SC2046 # "X Y"
    xdotool keydown ctrl mousemove $(probe row-point "$row") click 1 keyup ctrl
done
probe wait-idle > /dev/null
mkdir -p "$out/selected" "$out/expected"
i=0
for number in 1 3 5; do
    i=$((i + 1))
    for file in "$out/sent/${number}_"*.eml; do
        file=${file##*/}
        cp "$out/sent/$file" "$out/expected/${i}_${file#*_}"
    done
done
click button-point "Extract Selected"
probe browse "$(windows_path "$out/selected")" > /dev/null
probe wait-idle > /dev/null
check "extract selected: those rows" "yes" "$(same_exports "$out/expected" "$out/selected")"

# Search by received date: the pickers, ticked and set, narrow the list as the command
# line's --after and --before do.
click button-point "Search Mail"
probe tick TFormSearch 0 > /dev/null
probe set-date TFormSearch 0 2006 6 1 > /dev/null
probe tick TFormSearch 1 > /dev/null
probe set-date TFormSearch 1 2003 1 1 > /dev/null
probe press TFormSearch "Find Now" > /dev/null
probe wait-idle > /dev/null
check "search by date" \
    "$(run "$cli" list "$sent" --after 2003-01-01 --before 2006-06-01 | tail -n +2 | LC_ALL=C sort | steady)" \
    "$(probe rows | tail -n +2 | LC_ALL=C sort | steady)"
probe press TFormSearch Cancel > /dev/null

# Cancel in the progress dialog stops Extract All of a large folder: fewer files than
# rows, and the status bar counts the files there are.
run "$build/tests/windows/large_folder.exe" "$(windows_path "$out")\\large.dbx" 5000 > /dev/null
mkdir -p "$out/cancelled"
click button-point "Open Archive"
probe open-file "$(windows_path "$out")\\large.dbx" > /dev/null
probe wait-idle > /dev/null
click button-point "Extract All"
probe browse "$(windows_path "$out/cancelled")" > /dev/null
probe press TFrmProgress Cancel > /dev/null
probe wait-idle > /dev/null
written=$(find "$out/cancelled" -name '*.eml' | wc -l | tr -d ' ')
check "cancel: fewer files" "yes" "$([ "$written" -gt 0 ] && [ "$written" -lt 5000 ] && echo yes || echo no)"
check_shown "cancel: status bar" \
    "5000 messages	$written messages written to $(windows_path "$out/cancelled")\\" status

probe close > /dev/null
wait "$window_pid"
echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
