#!/usr/bin/env bash
# export-store in each format on the demo store, read back by Python's own mailbox and
# email packages (readers that share nothing with ours), then verify on the manifests.
set -u
cli=$1
store=$2
source "$(dirname "$0")/../test_helpers.sh"
make_temp_dir tmp cli-migration

for format in eml mbox thunderbird maildir; do
    "$cli" export-store "$store/folders.dbx" "$tmp/$format" --format "$format" \
        --include-deleted --manifest "$tmp/$format.jsonl" > "$tmp/$format.out" 2> /dev/null
    # 3: finished with warnings, those of the demo's damaged folder.
    check "export-store --format $format finishes" test $? -eq 3
done
python3 "$(dirname "$0")/migration_check.py" "$cli" "$store" "$tmp"
check "the exports read back as the store holds them" test $? -eq 0

for format in eml mbox thunderbird maildir; do
    "$cli" verify "$tmp/$format.jsonl" > "$tmp/verify.out"; status=$?
    check "verify of a fresh $format export is clean" test $status -eq 0
    check "and says so" grep -qxE '[1-9][0-9]* verified, 0 missing, 0 changed\.' "$tmp/verify.out"
done

# One file changed, one gone: both named, exit 1.
changed=$(find "$tmp/eml" -name '*.eml' | sort | head -1)
printf 'X' >> "$changed"
gone=$(find "$tmp/maildir" -path '*/cur/*' -type f | sort | head -1)
rm "$gone"
"$cli" verify "$tmp/eml.jsonl" > "$tmp/v1.out" 2> "$tmp/v1.err"; status=$?
check "verify finds a changed file" test $status -eq 1
check "and counts it" grep -qxE '[0-9]+ verified, 0 missing, 1 changed\.' "$tmp/v1.out"
check "and names it" grep -qxF "changed: $changed" "$tmp/v1.err"
"$cli" verify "$tmp/maildir.jsonl" > "$tmp/v2.out" 2> "$tmp/v2.err"; status=$?
check "verify finds a missing file" test $status -eq 1
check "and names it" grep -qxF "missing: $gone" "$tmp/v2.err"
# An mbox message edited in place: its place in the mbox is reported.
sed -i 's/Paragraph 1 of message 2\./Paragraph 1 of message two./' "$tmp/mbox/Outlook Express/Inbox/Inbox.mbox"
"$cli" verify "$tmp/mbox.jsonl" > "$tmp/v3.out" 2> "$tmp/v3.err"
check "verify finds a changed mbox message by its place" \
    grep -qxF "changed: $tmp/mbox/Outlook Express/Inbox/Inbox.mbox (message 3)" "$tmp/v3.err"

# --raw-headers keeps the stored bytes; --encode-headers re-encodes an eml export.
"$cli" export-store "$store/folders.dbx" "$tmp/raw" --format maildir --raw-headers > /dev/null 2>&1
check "--raw-headers keeps 8-bit header bytes" \
    grep -rqa $'^Subject: Gr\xfc\xdfe aus K\xf6ln' "$tmp/raw/Outlook Express/Abroad/cur"
"$cli" export-store "$store/folders.dbx" "$tmp/enc" --encode-headers > /dev/null 2>&1
check "--encode-headers re-encodes an eml export" \
    grep -rqa '^Subject: =?UTF-8?' "$tmp/enc/Outlook Express/Abroad"

# A rerun with --update writes nothing new, in the one-file-per-message formats too.
"$cli" export-store "$store/folders.dbx" "$tmp/maildir2" --format maildir > /dev/null 2>&1
"$cli" export-store "$store/folders.dbx" "$tmp/maildir2" --format maildir --update \
    --manifest "$tmp/again.jsonl" > "$tmp/again.out" 2> /dev/null
check "a maildir update run writes nothing" grep -qE '^13 folders, 0 messages written' "$tmp/again.out"
check "and its manifest says unchanged" \
    grep -qE '^\{"Summary":\{"deleted":0,"failed":0,"recovered":0,"unchanged":[1-9][0-9]*,"written":0\}\}$' "$tmp/again.jsonl"

"$cli" export-store "$store/folders.dbx" "$tmp/bad" --format pst > /dev/null 2>&1
check "an unknown format is a usage error" test $? -eq 2
"$cli" export-store "$store/folders.dbx" "$tmp/in" --manifest "$store/folders.dbx" > /dev/null 2> "$tmp/in.err"
check "a manifest that is an input is refused" test $? -eq 1
finish_checks
