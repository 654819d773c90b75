#!/usr/bin/env bash
# `find` on the disk of an old computer written by make_disk_tree (tests/discovery): each
# store with its owner and counts, the loose files (renamed ones only with --deep), the
# store that lived on another drive, and a directory the walk cannot read.
set -u
cli=$1
make_disk_tree=$2
source "$(dirname "$0")/../test_helpers.sh"
make_temp_dir tmp find
disk=$tmp/disk
"$make_disk_tree" "$disk" || { echo "FAIL make_disk_tree"; exit 1; }

# The hives are the fixture writer's: the system's own hive reader reads them back.
# hivexget runs hivexsh, which keeps a history file in the home directory: give it one of
# its own.
hivexget() { HOME=$tmp command hivexget "$@"; }
alice_hive="$disk/Documents and Settings/alice/NTUSER.DAT"
check "hivexget reads an identity's name" \
    test "$(hivexget "$alice_hive" '\Identities\{22222222-2222-2222-2222-222222222222}' Username)" = "Jürgen's work"
check "hivexget reads a store root" \
    test "$(hivexget "$disk/Users/bob/NTUSER.DAT" '\Identities\{44444444-4444-4444-4444-444444444444}\Software\Microsoft\Outlook Express\5.0' 'Store Root')" = 'C:\Mail\bob'
check "hivexget lists the identities" \
    test "$(hivexget "$alice_hive" '\Identities' 'Default User ID')" = '{11111111-1111-1111-1111-111111111111}'

# Compares the JSON Lines in the file $1 with the expected lines in $2, "DIR" standing for
# the disk's path; a store's Bytes must be the size of its directory's files.
same_records() {
    python3 - "$disk" "$1" "$2" <<'PY'
import json, os, sys
disk, output, expected = sys.argv[1:]
got = [json.loads(line) for line in open(output, encoding="utf-8")]
want = [json.loads(line.replace("DIR", disk)) for line in expected.splitlines() if line]
ok = True
for record in got:
    if record["Kind"] == "store":
        path = record["Path"]
        size = sum(os.path.getsize(os.path.join(path, f)) for f in os.listdir(path))
        if record.pop("Bytes") != size:
            print("wrong Bytes for", path); ok = False
if got != want:
    for line in got: print("got ", json.dumps(line, ensure_ascii=False))
    for line in want: print("want", json.dumps(line, ensure_ascii=False))
    ok = False
sys.exit(0 if ok else 1)
PY
}

alice='DIR/Documents and Settings/alice/Local Settings/Application Data/Identities'
stores=$(cat <<EOF2
{"Kind":"store","Path":"$alice/{11111111-1111-1111-1111-111111111111}/Microsoft/Outlook Express","User":"alice","IdentityId":"{11111111-1111-1111-1111-111111111111}","IdentityName":"Main Identity","Messages":4,"Newest":"2005-06-30T23:59:58Z","Warnings":0}
{"Kind":"store","Path":"$alice/{22222222-2222-2222-2222-222222222222}/Microsoft/Outlook Express","User":"alice","IdentityId":"{22222222-2222-2222-2222-222222222222}","IdentityName":"Jürgen's work","Messages":1,"Newest":"2001-02-03T04:05:06Z","Warnings":0}
{"Kind":"store","Path":"$alice/{66666666-6666-6666-6666-666666666666}/Microsoft/Outlook Express","User":"alice","IdentityId":"{66666666-6666-6666-6666-666666666666}","IdentityName":"Archive","Messages":1,"Newest":null,"Warnings":0}
{"Kind":"store","Path":"DIR/Mail/bob","User":"bob","IdentityId":"{44444444-4444-4444-4444-444444444444}","IdentityName":"Bob","Messages":2,"Newest":"2006-01-01T00:00:00Z","Warnings":1}
{"Kind":"store","Path":"DIR/Users/carol/AppData/Local/Identities/{55555555-5555-5555-5555-555555555555}/Microsoft/Outlook Express","User":"carol","IdentityId":"{55555555-5555-5555-5555-555555555555}","IdentityName":"","Messages":1,"Newest":null,"Warnings":0}
EOF2
)
missing='{"Kind":"missing","Path":"D:\\Mail\\alice","User":"alice","IdentityId":"{33333333-3333-3333-3333-333333333333}","IdentityName":"Laptop"}'
locked='{"Kind":"file","Path":"DIR/Locked/Inbox.dbx","Messages":1,"Warnings":0}'
stick='{"Kind":"file","Path":"DIR/Stick/Inbox.dbx.bak","Messages":1,"Warnings":0}'
renamed='{"Kind":"file","Path":"DIR/Stick/old mail copy","Messages":2,"Warnings":0}'

"$cli" find "$disk" --json > "$tmp/out" 2> "$tmp/err"
status=$?
check "find lists stores, loose files and the missing store" \
    same_records "$tmp/out" "$stores"$'\n'"$locked"$'\n'"$stick"$'\n'"$missing"
check "the damaged folder is a warning naming it (exit 3)" test $status -eq 3
check "the warning names the damaged folder" \
    grep -q "^dorvane-cli: warning: $disk/Mail/bob/Damaged.dbx: message record at offset" "$tmp/err"

"$cli" find "$disk" --json --deep > "$tmp/out" 2> /dev/null
check "--deep also finds the renamed copy" \
    same_records "$tmp/out" "$stores"$'\n'"$locked"$'\n'"$stick"$'\n'"$renamed"$'\n'"$missing"

"$cli" find "$disk" > "$tmp/table" 2> /dev/null
check "the table has a caption and one line per record" test "$(wc -l < "$tmp/table")" -eq 9
check "the table shows owner and counts" grep -qF \
    $'store\tbob\t{44444444-4444-4444-4444-444444444444}\tBob\t2\t' "$tmp/table"

"$cli" find "$disk/Stick/Inbox.dbx.bak" > /dev/null 2> "$tmp/err"
check "a file is no directory (exit 1)" test $? -eq 1
check "the error names it" grep -qF "dorvane-cli: $disk/Stick/Inbox.dbx.bak: not a directory" "$tmp/err"

# A directory the user may not read: root reads everything, so as root this runs as nobody.
chmod 000 "$disk/Locked"
at_exit "chmod 755 '$disk/Locked'"
as_user=()
user_cli=$cli
if [ "$(id -u)" -eq 0 ]; then
    # The build may lie where nobody may not go: nobody runs a copy beside the disk.
    chmod 755 "$tmp"
    user_cli=$tmp/dorvane-cli
    cp "$cli" "$user_cli"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    if ! command -v setpriv > /dev/null || ! "${as_user[@]}" "$user_cli" --version > /dev/null 2>&1; then
        as_user=(skip)
    fi
fi
if [ "${as_user[0]:-}" = skip ]; then
    echo "skip an unreadable directory (cannot run as an unprivileged user)"
else
    "${as_user[@]}" "$user_cli" find "$disk" --json > "$tmp/out" 2> "$tmp/err"
    status=$?
    check "an unreadable directory does not end the walk" \
        same_records "$tmp/out" "$stores"$'\n'"$stick"$'\n'"$missing"
    check "an unreadable directory is a warning naming it (exit 3)" test $status -eq 3
    check "the warning names the directory and why" grep -qF \
        "dorvane-cli: warning: $disk/Locked: the directory cannot be read (Permission denied); skipped" \
        "$tmp/err"
fi
finish_checks
