#!/usr/bin/env bash
# The upload library against real servers: a private Dovecot (dovecot.sh), a second one
# that announces UTF8=ACCEPT without enabling it, and the first behind utf8_relay.py, which
# offers and enables UTF8=ACCEPT. The test program is given their ports and certificate:
#   DORVANE_TEST_IMAP_PORT        the Dovecot (STARTTLS)
#   DORVANE_TEST_IMAP_CA          its certificate
#   DORVANE_TEST_ANNOUNCING_PORT  the Dovecot that only announces UTF8=ACCEPT
#   DORVANE_TEST_ANNOUNCING_CA    its certificate
#   DORVANE_TEST_UTF8_PORT        the relay (plain text, on 127.0.0.1)
#   store_upload_test.sh TEST_PROGRAM
# Exits 77 (skipped) when Dovecot is not installed.
set -u
program=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../test_helpers.sh"
source "$here/dovecot.sh"
require_dovecot
make_temp_dir tmp upload-server
start_dovecot || exit 1
start_dovecot --capability "IMAP4rev1 LITERAL+ MULTIAPPEND ENABLE UTF8=ACCEPT" ANNOUNCING_ ||
    exit 1
python3 "$here/utf8_relay.py" "$IMAP_PORT" "$tmp/relay.port" &
at_exit "kill $! 2> /dev/null"
for _ in $(seq 200); do [ -s "$tmp/relay.port" ] && break; sleep 0.05; done
DORVANE_TEST_IMAP_PORT=$IMAP_PORT DORVANE_TEST_IMAP_CA=$DOVECOT_DIR/cert.pem \
    DORVANE_TEST_ANNOUNCING_PORT=$ANNOUNCING_IMAP_PORT \
    DORVANE_TEST_ANNOUNCING_CA=$ANNOUNCING_DOVECOT_DIR/cert.pem \
    DORVANE_TEST_UTF8_PORT=$(cat "$tmp/relay.port") "$program"
