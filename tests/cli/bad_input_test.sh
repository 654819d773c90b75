#!/usr/bin/env bash
# What dorvane-cli says and which status it ends with for inputs and outputs that are not
# what they should be: each case gives the exact standard error and exit status a script
# can rely on (0 clean, 1 error, 2 usage, 3 finished with warnings).
set -u
cli=$1
store=$2
source "$(dirname "$0")/../test_helpers.sh"
make_temp_dir t cli-bad-input
cd "$t" || exit 1

# expect STATUS STDERR COMMAND...: the command ends with STATUS and prints exactly STDERR
# (a newline-separated text; "*" alone accepts any) on standard error.
expect() {
    local status=$1 want=$2 got actual
    shift 2
    got=$("$cli" "$@" 2>&1 >/dev/null)
    actual=$?
    if [ "$actual" -eq "$status" ] && { [ "$want" = "*" ] || [ "$got" = "$want" ]; }; then
        pass "$*"
    else
        fail "$*: status $actual (want $status)"
        printf 'stderr:\n%s\nwanted:\n%s\n' "$got" "$want"
    fi
}

cp "$store/Inbox.dbx" in.dbx
size=$(stat -c %s in.dbx)
head -c $((size - 995)) in.dbx > cut-tail.dbx
head -c 150 in.dbx > cut-header.dbx
head -c 2000 in.dbx > cut-index.dbx
: > empty.dbx
printf 'root:x:0:0:root:/root:/bin/bash\n' > foreign.dbx
mkdir folder.dbx
echo "not mail" > notes.txt
hint() { echo "; try: dorvane-cli recover $1"; }
# The demo Inbox's last index node, which the cut files end before.
last_node=$(od -An -tu4 -j $((0xE4)) -N4 in.dbx | tr -d ' ')

# Reading.
expect 0 "" list in.dbx
expect 1 "Cannot open file missing.dbx" list missing.dbx
expect 1 "Cannot open file folder.dbx" list folder.dbx
expect 3 "dorvane-cli: warning: empty.dbx: the file is empty" list empty.dbx
expect 3 "dorvane-cli: warning: foreign.dbx: does not begin with the DBX signature$(hint foreign.dbx)" \
    list foreign.dbx
expect 3 "dorvane-cli: warning: cut-header.dbx: the file ends at byte 150, inside its header$(hint cut-header.dbx)" \
    list cut-header.dbx
expect 3 "dorvane-cli: warning: cut-index.dbx: index node at offset $last_node lies past the end of the file; skipped$(hint cut-index.dbx)" \
    list cut-index.dbx
expect 3 "dorvane-cli: warning: cut-tail.dbx: index node at offset $last_node lies past the end of the file; skipped$(hint cut-tail.dbx)
dorvane-cli: warning: cut-tail.dbx: the index lists no messages, but the file holds message text$(hint cut-tail.dbx)" \
    list cut-tail.dbx --sort Subject
expect 3 "*" deleted cut-tail.dbx
expect 3 "*" tree foreign.dbx
expect 3 "*" extract cut-tail.dbx out-cut

# cat at offsets that name no message.
first=$("$cli" list in.dbx --json | head -n 1 | sed 's/.*"DataOffset":\([0-9]*\).*/\1/')
expect 0 "" cat in.dbx "$first"
for offset in 0 -5 $((size + 512)) $((0xE4)); do
    expect 1 "dorvane-cli: in.dbx: no message at offset $offset" cat in.dbx "$offset"
done

# Usage.
expect 2 "*" extract in.dbx out --rows -1
expect 2 "*" extract in.dbx out --rows 1,two
expect 2 "*" cat in.dbx
"$cli" --version > version.txt
check "--version" grep -qxE 'dorvane-cli [0-9]+\.[0-9]+\.[0-9]+' version.txt
usage=$("$cli" cat in.dbx 2>&1 >/dev/null)
case $usage in
    *"Usage: cat"*) pass "a usage error shows the command's usage" ;;
    *) fail "a usage error shows the command's usage: $usage" ;;
esac

# Outputs that would lose data.
cp in.dbx keep.dbx
ln -s in.dbx link.dbx
expect 1 "dorvane-cli: in.dbx is an input file; nothing written" extract in.dbx in.dbx --mbox
expect 1 "dorvane-cli: ./in.dbx is an input file; nothing written" extract in.dbx ./in.dbx
expect 1 "dorvane-cli: link.dbx is an input file; nothing written" extract in.dbx link.dbx --mbox
expect 1 "dorvane-cli: notes.txt is not an mbox file; nothing written" extract in.dbx notes.txt --mbox
expect 1 "dorvane-cli: /dev/full is not an mbox file; nothing written" extract in.dbx /dev/full --mbox
expect 1 "*" extract in.dbx notes.txt/inside
unchanged() { cmp -s in.dbx keep.dbx && [ "$(cat notes.txt)" = "not mail" ]; }
check "a refused output leaves its file as it was" unchanged

# batch names each source that failed and why; the tally stays on standard output.
expect 1 "dorvane-cli: missing.dbx: No such file or directory
dorvane-cli: foreign.dbx: not a DBX file (it does not begin with the DBX signature)
dorvane-cli: in.dbx is an input file; nothing written" \
    batch missing.dbx b1 foreign.dbx b2 in.dbx in.dbx in.dbx b3
tally=$("$cli" batch missing.dbx b4 in.dbx b5 2>/dev/null)
check "batch tally: $tally" \
    test "$tally" = "20 messages written from 1 files. 1 could not be written or read."

finish_checks
