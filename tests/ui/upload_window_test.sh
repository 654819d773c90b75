#!/usr/bin/env bash
# The window's Upload to IMAP Account into a real server: a private Dovecot
# (tests/upload/dovecot.sh), whose self-signed certificate the run trusts through
# SSL_CERT_FILE. Runs the one test of the dialog's test program that needs a server.
#   upload_window_test.sh DIALOG_TEST_PROGRAM
# Exits 77 (skipped) when Dovecot is not installed.
set -u
program=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../test_helpers.sh"
source "$here/../upload/dovecot.sh"
require_dovecot
start_dovecot || exit 1
DORVANE_TEST_IMAP_PORT=$IMAP_PORT SSL_CERT_FILE=$DOVECOT_DIR/cert.pem \
    "$program" uploadsToARealServer
