#!/usr/bin/env bash
# The upload library against a real server: a private Dovecot (dovecot.sh). The test
# program is given its port and certificate:
#   DORVANE_TEST_IMAP_PORT        the Dovecot (STARTTLS)
#   DORVANE_TEST_IMAP_CA          its certificate
#   store_upload_test.sh TEST_PROGRAM
# Exits 77 (skipped) when Dovecot is not installed.
set -u
program=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../test_helpers.sh"
source "$here/dovecot.sh"
require_dovecot
start_dovecot || exit 1
DORVANE_TEST_IMAP_PORT=$IMAP_PORT DORVANE_TEST_IMAP_CA=$DOVECOT_DIR/cert.pem "$program"
