#!/usr/bin/env bash
# `upload` of the demo store into a real IMAP server, a private Dovecot
# (tests/upload/dovecot.sh), read back by Python's own imaplib (upload_check.py) and
# compared with an eml export of the same store: the bytes of every message, its
# INTERNALDATE and flags, the mailbox tree and its subscriptions. Then a rerun, TLS from
# the start, a dry run, a server that refuses large messages, the refusals, and a server
# stopped in the middle of an upload.
#   upload_test.sh DORVANE_CLI STORE_DIR
# Exits 77 (skipped) when Dovecot is not installed.
set -u
cli=$1
store=$2
catalogue=$store/folders.dbx
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../test_helpers.sh"
source "$here/../upload/dovecot.sh"
require_dovecot
make_temp_dir tmp cli-upload
if ! start_dovecot; then
    fail "dovecot starts"
    finish_checks
    exit
fi
export DORVANE_IMAP_PASSWORD=secret
ca=(--ca-file "$DOVECOT_DIR/cert.pem")
imap=imap://test@127.0.0.1:$IMAP_PORT
imaps=imaps://test@127.0.0.1:$IMAPS_PORT

# What the account must hold: the eml export's files, as its manifest names them.
"$cli" export-store "$catalogue" "$tmp/eml" --include-deleted --manifest "$tmp/export.jsonl" \
    > "$tmp/export.out" 2> /dev/null
folders=$(sed -n 's/^\([0-9]*\) folders, .*/\1/p' "$tmp/export.out")
messages=$(grep -c '"Output":"' "$tmp/export.jsonl")

# upload_checks PREFIX: the account holds the whole store under PREFIX, nothing more.
upload_checks() {
    python3 "$here/upload_check.py" --port "$IMAPS_PORT" --ca-file "$DOVECOT_DIR/cert.pem" \
        --prefix "$1" "$cli" "$store" "$tmp/export.jsonl"
}
# The demo store has a damaged folder: a whole run ends with warnings (3) when nothing failed.
succeeded() { [ "$1" -eq 0 ] || [ "$1" -eq 3 ]; }
# manifest_is FILE STATUS: every message of the store with that Status, and a summary
# that counts them.
manifest_is() {
    python3 - "$1" "$2" "$messages" << 'EOF'
import json, sys
path, status, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
try:
    lines = [json.loads(line) for line in open(path, encoding="utf-8")]
except (OSError, ValueError) as error:
    sys.exit(f"{path}: {error}")
summary = {"uploaded": 0, "already there": 0, "failed": 0}
summary[status] = count
sys.exit(not (lines and lines[-1] == {"Summary": summary} and len(lines) == count + 1
              and all(line.get("Status") == status for line in lines[:-1])))
EOF
}

"$cli" upload "$catalogue" "$imap" "${ca[@]}" --include-deleted --manifest "$tmp/first.jsonl" \
    > "$tmp/first.out" 2> "$tmp/first.err"
check "upload over STARTTLS succeeds" succeeded $?
check "the account holds the store" upload_checks "Outlook Express"
check "and the summary counts it" \
    grep -qxF "$folders folders, $messages messages uploaded, 0 already there, 0 failures." "$tmp/first.out"
check "its manifest says uploaded" manifest_is "$tmp/first.jsonl" uploaded

"$cli" upload "$catalogue" "$imap" "${ca[@]}" --include-deleted --manifest "$tmp/again.jsonl" \
    > "$tmp/again.out" 2> /dev/null
check "a rerun succeeds" succeeded $?
check "and uploads nothing" \
    grep -qxF "$folders folders, 0 messages uploaded, $messages already there, 0 failures." "$tmp/again.out"
check "its manifest says already there" manifest_is "$tmp/again.jsonl" "already there"
check "the account holds the store once" upload_checks "Outlook Express"

# TLS from the start, a prefix with a space, the password from a file.
printf 'secret\nnot this line\n' > "$tmp/password"
env -u DORVANE_IMAP_PASSWORD "$cli" upload "$catalogue" "$imaps/Other%20Prefix" "${ca[@]}" \
    --include-deleted --password-file "$tmp/password" > /dev/null 2> "$tmp/tls.err"
check "upload over TLS with --password-file succeeds" succeeded $?
check "the account holds the store under the second prefix" upload_checks "Other Prefix"

"$cli" upload "$catalogue" "$imap/Dry%20Run" "${ca[@]}" --include-deleted --dry-run \
    > "$tmp/dry.out" 2> /dev/null
check "a dry run succeeds" succeeded $?
check "and reports what it would upload" \
    grep -qxF "$folders folders, $messages messages to upload, 0 already there, 0 failures." "$tmp/dry.out"
check "and creates nothing" test -z "$(find "$(dovecot_maildir)" -name '.Dry Run*')"

# A server that refuses messages larger than the largest but one byte: that one fails
# (and any as large), named with its mailbox, the rest arrive.
largest=$(find "$tmp/eml" -name '*.eml' -printf '%s\n' | sort -n | tail -1)
too_large=$(find "$tmp/eml" -name '*.eml' -size +$((largest - 1))c | wc -l)
start_dovecot --append-limit $((largest - 1)) SMALL_
"$cli" upload "$catalogue" "imaps://test@127.0.0.1:$SMALL_IMAPS_PORT" \
    --ca-file "$SMALL_DOVECOT_DIR/cert.pem" --include-deleted > "$tmp/limit.out" 2> "$tmp/limit.err"
check "a message over the server's limit fails the run" test $? -eq 1
check "its reason names APPENDLIMIT" test "$(grep -cE \
    '^dorvane-cli: Outlook Express\.[^:]+: message [0-9]+: .*APPENDLIMIT' "$tmp/limit.err")" \
    -eq "$too_large"
check "the others are uploaded" grep -qxF \
    "$folders folders, $((messages - too_large)) messages uploaded, 0 already there, $too_large failures." \
    "$tmp/limit.out"
stop_dovecot SMALL_

# refused NAME STATUS PATTERN COMMAND...: COMMAND exits with STATUS; with a PATTERN, it
# says why in one line on stderr that matches it.
refused() {
    local name=$1 want=$2 pattern=$3 status
    shift 3
    "$@" > /dev/null 2> "$tmp/refused.err"; status=$?
    check "$name: exit $want" test $status -eq "$want"
    if [ -n "$pattern" ]; then
        check "$name: one line on stderr" test "$(wc -l < "$tmp/refused.err")" -eq 1
        check "$name: which says why" grep -qiE "$pattern" "$tmp/refused.err"
    fi
}
refused "a wrong password" 1 '^dorvane-cli: ' \
    env DORVANE_IMAP_PASSWORD=wrong "$cli" upload "$catalogue" "$imaps/Refused" "${ca[@]}"
refused "an untrusted certificate" 1 '^dorvane-cli: .*certificate' \
    "$cli" upload "$catalogue" "$imaps/Refused"
refused "no password" 2 '' \
    env -u DORVANE_IMAP_PASSWORD "$cli" upload "$catalogue" "$imaps/Refused" "${ca[@]}"
check "the refused runs created nothing" test -z "$(find "$(dovecot_maildir)" -name '.Refused*')"

# Damage is told as export-store tells it, on the first run and on a rerun (which reads
# each message once to compare it, on two threads): a message whose text is cut by a block
# pointer past the end of the file, in a copy of the store.
cp -r "$store" "$tmp/cut"
offset=$("$cli" list "$tmp/cut/Inbox.dbx" --json | sed -n 3p |
    python3 -c 'import json, sys; print(json.load(sys.stdin)["DataOffset"])')
printf '\xff\xff\xff\x7f' | dd of="$tmp/cut/Inbox.dbx" bs=1 seek=$((offset + 12)) conv=notrunc 2> /dev/null
"$cli" export-store "$tmp/cut/folders.dbx" "$tmp/cut-eml" > /dev/null 2> "$tmp/cut-export.err"
for run in first rerun; do
    "$cli" upload "$tmp/cut/folders.dbx" "$imap/Cut" "${ca[@]}" > /dev/null 2> "$tmp/cut-$run.err"
    check "the $run upload warns of the damage as export-store does" \
        diff <(sort "$tmp/cut-export.err") <(sort "$tmp/cut-$run.err")
done
check "among them the cut text" grep -q "message text at offset $offset is cut" "$tmp/cut-rerun.err"

# Servers that take one message per APPEND: with LITERAL+ (the bytes follow at once) and
# without (each message waits for the server's go-ahead, as libetpan sends it).
for capability in "IMAP4rev1 LITERAL+" "IMAP4rev1"; do
    if start_dovecot --capability "$capability" PLAIN_; then
        "$cli" upload "$catalogue" "imaps://test@127.0.0.1:$PLAIN_IMAPS_PORT" \
            --ca-file "$PLAIN_DOVECOT_DIR/cert.pem" --include-deleted > /dev/null 2>&1
        check "upload to a server offering only $capability succeeds" succeeded $?
        check "and the account holds the store" \
            python3 "$here/upload_check.py" --port "$PLAIN_IMAPS_PORT" \
            --ca-file "$PLAIN_DOVECOT_DIR/cert.pem" --prefix "Outlook Express" \
            "$cli" "$store" "$tmp/export.jsonl"
        stop_dovecot PLAIN_
    else
        fail "dovecot starts with only $capability"
    fi
done

# The server stops in the middle of an upload. Through a relay that passes 32 KB a second
# from the client, the demo store takes seconds to send; the server is stopped as soon as
# the first message has arrived, so most are surely still to come.
python3 "$here/../upload/throttle.py" "$IMAPS_PORT" 32768 "$tmp/throttle.port" &
at_exit "kill $! 2> /dev/null"
for _ in $(seq 200); do [ -s "$tmp/throttle.port" ] && break; sleep 0.05; done
"$cli" upload "$catalogue" "imaps://test@127.0.0.1:$(cat "$tmp/throttle.port")/Interrupted" \
    "${ca[@]}" --include-deleted > /dev/null 2> "$tmp/interrupted.err" &
upload=$!
arrived() {
    find "$(dovecot_maildir)" -type f \( -path '*/.Interrupted*/cur/*' -o -path '*/.Interrupted*/new/*' \) |
        wc -l
}
for _ in $(seq 1200); do
    [ "$(arrived)" -gt 0 ] || ! kill -0 $upload 2> /dev/null && break
    sleep 0.02
done
stop_dovecot
wait $upload
status=$?
check "an upload whose server stops fails (exit $status)" test $status -eq 1
check "with part of the store uploaded" test "$(arrived)" -gt 0 -a "$(arrived)" -lt "$messages"
restart_dovecot
"$cli" upload "$catalogue" "$imaps/Interrupted" "${ca[@]}" --include-deleted > /dev/null 2>&1
check "its rerun succeeds" succeeded $?
check "and completes the store, no message twice" upload_checks "Interrupted"
finish_checks
