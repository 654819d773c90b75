#!/usr/bin/env bash
# rescue on the disk of an old computer written by make_disk_tree: every store under its
# owner's names, the loose files under "Loose files", one manifest that verify accepts.
set -u
cli=$1
make_disk_tree=$2
source "$(dirname "$0")/../test_helpers.sh"
make_temp_dir tmp rescue
disk=$tmp/disk
"$make_disk_tree" "$disk" > /dev/null || { echo "FAIL make_disk_tree"; exit 1; }

"$cli" rescue "$disk" "$tmp/out" --format maildir > "$tmp/out.txt" 2> "$tmp/err.txt"
# 3: finished, with the warnings of the disk's damaged folder.
check "rescue finishes with warnings" test $? -eq 3
check "rescue sums up" grep -qxE '5 stores and 2 loose files: [0-9]+ folders, 11 messages written, 0 messages recovered, 0 unchanged, 0 failures\.' "$tmp/out.txt"
check "and tells each store on standard error" \
    test "$(grep -c -- ' -> ' "$tmp/err.txt")" -eq 7

# Each store under its user and identity (its name, else its id), every name kept readable.
python3 - "$tmp/out" <<'PY'
import mailbox, os, sys
out = sys.argv[1]
expected = {  # Maildir -> messages
    "alice/Main Identity/Inbox": 3, "alice/Main Identity/Inbox/Sent Items": 1,
    "alice/Jürgen's work/INBOX": 1, "alice/Archive/Inbox": 1,
    "bob/Bob/Inbox": 1, "bob/Bob/Inbox/Damaged": 1,
    "carol/{55555555-5555-5555-5555-555555555555}/Inbox": 1,
    "Loose files/Inbox.dbx": 1, "Loose files/Inbox.dbx.bak": 1,
}
got = {}
for root, dirs, files in os.walk(out):
    if "cur" in dirs:
        got[os.path.relpath(root, out)] = len(mailbox.Maildir(root, factory=None, create=False))
missing = {k: v for k, v in expected.items() if got.get(k) != v}
for key, count in missing.items():
    print(f"FAIL {key}: {got.get(key)} messages, expected {count}")
print("found:", sorted(got.items()))
sys.exit(1 if missing else 0)
PY
check "each store and loose file in its place, with its messages" test $? -eq 0

check "one manifest, naming the original files" \
    grep -q "\"Source\":\"$disk/Stick/Inbox.dbx.bak\"" "$tmp/out/manifest.jsonl"
"$cli" verify "$tmp/out/manifest.jsonl" > "$tmp/verify.txt"
check "verify checks the whole rescue" grep -qx '11 verified, 0 missing, 0 changed.' "$tmp/verify.txt"

"$cli" rescue "$tmp/nowhere" "$tmp/out2" > /dev/null 2> "$tmp/nowhere.err"
check "a directory that is not there is an error" test $? -eq 1
finish_checks
