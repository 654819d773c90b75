#!/usr/bin/env bash
# `show` and --charset on the demo store: the reader's output, saved attachments, and the
# one character set rule for the index's texts (tables decoded, typed search text encoded,
# JSON as stored unless a set is named).
set -u
cli=$1
store=$2
source "$(dirname "$0")/../test_helpers.sh"
make_temp_dir tmp cli-show

# Where a row's message lies, from the list: the demo store's layout is its writer's
# business, not this test's.
offset_of_row() {
    "$cli" list "$store/Inbox.dbx" --json |
        python3 -c 'import json, sys; print(json.loads(sys.stdin.readlines()[int(sys.argv[1])])["DataOffset"])' "$1"
}
photos_at=$(offset_of_row 3)
umlauts_at=$(offset_of_row 5)

# The demo's "Photos from the trip": multipart with a JPEG attachment.
"$cli" show "$store/Inbox.dbx" "$photos_at" > "$tmp/show.txt"; status=$?
check "show exits 0" test $status -eq 0
cat > "$tmp/expected.txt" <<'TEXT'
From: Dan Okafor <dan@example.com>
To: Erin Vale <erin@example.org>
Date: Fri, 22 Apr 2005 17:39:00 +0000
Subject: Photos from the trip

Here are the photos I promised.

Attachments:
  1. beach.jpg (image/jpeg, 2280 bytes)
TEXT
check "show writes headers, text and attachments" cmp -s "$tmp/show.txt" "$tmp/expected.txt"

# 8-bit headers, read with the default set and with a named one.
"$cli" show "$store/Inbox.dbx" "$umlauts_at" > "$tmp/umlauts.txt"
check "show decodes 8-bit headers as windows-1252" \
    grep -qx 'From: Jürgen Müller <juergen@example.de>' "$tmp/umlauts.txt"
check "and the unlabelled 8-bit body" grep -qx 'Viele Grüße!' "$tmp/umlauts.txt"
"$cli" show "$store/Inbox.dbx" "$umlauts_at" --charset windows-1251 > "$tmp/cyrillic.txt"
check "show --charset decodes with the named set" grep -qx 'Subject: GrьЯe aus Kцln' "$tmp/cyrillic.txt"

# Saving: whole files under their names, repeats numbered, nothing replaced.
mkdir "$tmp/saved"
"$cli" show "$store/Inbox.dbx" "$photos_at" --save-attachments "$tmp/saved" > /dev/null 2> "$tmp/saved.err"
check "saved path on standard error" grep -qx "$tmp/saved/beach.jpg" "$tmp/saved.err"
"$cli" cat "$store/Inbox.dbx" "$photos_at" > "$tmp/photos.eml"
python3 - "$tmp/photos.eml" "$tmp/expected.jpg" <<'PY'
import email, sys
message = email.message_from_binary_file(open(sys.argv[1], "rb"))
part = [p for p in message.walk() if p.get_filename() == "beach.jpg"][0]
open(sys.argv[2], "wb").write(part.get_payload(decode=True))
PY
check "saved bytes are the decoded attachment" cmp -s "$tmp/saved/beach.jpg" "$tmp/expected.jpg"
before=$(cksum < "$tmp/saved/beach.jpg")
"$cli" show "$store/Inbox.dbx" "$photos_at" --save-attachments "$tmp/saved" > /dev/null 2> "$tmp/again.err"
check "a second save is numbered" grep -qx "$tmp/saved/beach (2).jpg" "$tmp/again.err"
check "and leaves the first alone" test "$before" = "$(cksum < "$tmp/saved/beach.jpg")"
check "no temporary files left" test "$(ls "$tmp/saved" | wc -l)" -eq 2
"$cli" show "$store/Inbox.dbx" "$photos_at" --save-attachments "$tmp/missing" > /dev/null 2> "$tmp/nodir.err"
check "a missing directory exits 1" test $? -eq 1
check "and is named" grep -qx "dorvane-cli: $tmp/missing: no such directory" "$tmp/nodir.err"

# No message at the offset: as cat.
"$cli" cat "$store/Inbox.dbx" "$((umlauts_at + 1))" > /dev/null 2> "$tmp/cat.err"
"$cli" show "$store/Inbox.dbx" "$((umlauts_at + 1))" > "$tmp/none.txt" 2> "$tmp/show.err"; status=$?
check "show of no message exits 1" test $status -eq 1
check "with cat's message" cmp -s "$tmp/cat.err" "$tmp/show.err"
check "and writes nothing" test ! -s "$tmp/none.txt"

# A salvaged message, read as the recovery scan found it.
offset=$("$cli" recover "$store/Damaged Inbox.dbx" 2> /dev/null | sed -n 2p | cut -f6)
"$cli" show "$store/Damaged Inbox.dbx" "$offset" --recovered > "$tmp/recovered.txt"
check "show --recovered reads a salvaged message" grep -qx 'Subject: Minutes of Tuesday.s meeting' "$tmp/recovered.txt"

# The index's texts: the table decoded (windows-1252 unless named), JSON as stored.
"$cli" list "$store/Inbox.dbx" > "$tmp/table.txt"
check "list table is UTF-8 by default" grep -q $'^Jürgen Müller <juergen@example.de>\t' "$tmp/table.txt"
"$cli" list "$store/Inbox.dbx" --charset windows-1251 > "$tmp/table1251.txt"
check "list --charset decodes with the named set" grep -q $'^Jьrgen Mьller <juergen@example.de>\t' "$tmp/table1251.txt"
"$cli" list "$store/Inbox.dbx" --json > "$tmp/bytes.jsonl"
check "list --json keeps each byte as its code point" \
    grep -q '"FromName":"Jürgen Müller <juergen@example.de>"' "$tmp/bytes.jsonl"
"$cli" list "$store/Inbox.dbx" --json --charset windows-1251 > "$tmp/decoded.jsonl"
check "list --json --charset writes the decoded text" \
    grep -q '"FromName":"Jьrgen Mьller <juergen@example.de>"' "$tmp/decoded.jsonl"
check "search text typed in UTF-8 matches the stored bytes" \
    test "$("$cli" list "$store/Inbox.dbx" --subject 'Grüße' | wc -l)" -eq 3
"$cli" list "$store/Inbox.dbx" --subject 'Привет' > /dev/null 2> "$tmp/unencodable.err"
check "search text the set cannot hold is a usage error" test $? -eq 2
check "naming the option" grep -q '^--subject: "Привет" has characters that windows-1252 cannot hold' "$tmp/unencodable.err"
"$cli" list "$store/Inbox.dbx" --charset klingon > /dev/null 2> "$tmp/unknown.err"
check "an unknown set is a usage error" test $? -eq 2
check "naming the set" grep -q 'Unknown character set klingon' "$tmp/unknown.err"

# cat: bytes as stored, unless a set is named to read them in.
"$cli" cat "$store/Inbox.dbx" "$umlauts_at" > "$tmp/cat-bytes.eml"
check "cat writes the 8-bit bytes as stored" env LC_ALL=C grep -q $'Gr\xfc\xdfe' "$tmp/cat-bytes.eml"
"$cli" cat "$store/Inbox.dbx" "$umlauts_at" --charset windows-1252 > "$tmp/cat-decoded.eml"
check "cat --charset writes them as UTF-8" grep -q 'Viele Grüße!' "$tmp/cat-decoded.eml"
"$cli" cat "$store/Inbox.dbx" "$((umlauts_at + 1))" --charset windows-1252 > /dev/null 2>&1
check "cat --charset of no message still exits 1" test $? -eq 1
"$cli" extract "$store/Inbox.dbx" "$tmp/unused" --charset klingon > /dev/null 2>&1
check "extract takes --charset, an unknown set a usage error" test $? -eq 2

# --attachments: beside each .eml that has attachments, a directory named like it.
"$cli" extract "$store/Inbox.dbx" "$tmp/eml" --attachments --update > /dev/null
check "extract --attachments exits 0" test $? -eq 0
check "a directory only for the messages with attachments" \
    test "$(find "$tmp/eml" -mindepth 1 -type d | wc -l)" -eq 2
# The fourth row of the list: the message at "$photos_at" whose attachment was saved above.
photos=$(find "$tmp/eml" -name '4_*.eml')
check "named like its .eml" cmp -s "${photos%.eml}/beach.jpg" "$tmp/expected.jpg"
before=$(find "$tmp/eml" -type f -print0 | sort -z | xargs -0 cksum --)
"$cli" extract "$store/Inbox.dbx" "$tmp/eml" --attachments --update > /dev/null
check "an update run writes no attachment again" test "$before" = "$(find "$tmp/eml" -type f -print0 | sort -z | xargs -0 cksum --)"
"$cli" export-store "$store/folders.dbx" "$tmp/tree" --attachments > /dev/null 2>&1
check "export-store --attachments saves them in the tree" \
    test "$(find "$tmp/tree" -name beach.jpg | wc -l)" -ge 2
"$cli" extract "$store/Inbox.dbx" "$tmp/x.mbox" --mbox --attachments > /dev/null 2>&1
check "--attachments with --mbox is a usage error" test $? -eq 2

finish_checks
