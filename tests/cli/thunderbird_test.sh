#!/usr/bin/env bash
# The Thunderbird export of the demo store, opened in a real Thunderbird as a user would
# open it: the export copied into a fresh profile's Local Folders while Thunderbird is
# closed, then Thunderbird started on a private Xvfb display and asked through its
# Marionette remote protocol what it shows. Each folder's count, every message's state
# and date, and the names and subjects are compared with what the store itself holds and
# with what Python's own readers make of the exported files.
#   thunderbird_test.sh DORVANE_CLI STORE_DIR
# Exits 77 (skipped) when Thunderbird is not installed.
set -u
cli=$1
store=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../test_helpers.sh"
if ! command -v thunderbird > /dev/null; then
    echo "thunderbird is not installed (scripts/install-deps.sh installs it): skipped"
    exit 77
fi
make_temp_dir tmp thunderbird
started=$SECONDS

"$cli" export-store "$store/folders.dbx" "$tmp/export" --format thunderbird --include-deleted \
    > /dev/null 2> "$tmp/export.err"
check "export-store finishes, warning about the damaged folder" test $? -eq 3

# A profile of its own whose only account is Local Folders, as Thunderbird writes it
# itself, so that no account wizard opens. Port 0: Marionette takes a free port and
# writes its number into the profile (MarionetteActivePort).
profile=$tmp/profile
mkdir -p "$profile/Mail/Local Folders" "$tmp/home/tmp"
cp -R "$tmp/export/." "$profile/Mail/Local Folders/"
cat > "$profile/user.js" << 'EOF'
user_pref("marionette.port", 0);
user_pref("mail.accountmanager.accounts", "account1");
user_pref("mail.accountmanager.localfoldersserver", "server1");
user_pref("mail.account.account1.server", "server1");
user_pref("mail.server.server1.directory-rel", "[ProfD]Mail/Local Folders");
user_pref("mail.server.server1.hostname", "Local Folders");
user_pref("mail.server.server1.name", "Local Folders");
user_pref("mail.server.server1.type", "none");
user_pref("mail.server.server1.userName", "nobody");
user_pref("mail.provider.enabled", false);
user_pref("mailnews.start_page.enabled", false);
user_pref("mail.shell.checkDefaultClient", false);
user_pref("mail.rights.version", 1);
user_pref("mailnews.database.global.indexer.enabled", false);
user_pref("app.update.disabledForTesting", true);
user_pref("app.update.auto", false);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("toolkit.telemetry.enabled", false);
user_pref("offline.startup_state", 3);
user_pref("offline.download.download_messages", 2);
user_pref("offline.send.unsent_messages", 2);
EOF

# Stops process PID: politely, then for good when it is still there after 10 seconds.
stop_process() {
    kill -0 "$1" 2> /dev/null || return 0
    kill "$1" 2> /dev/null
    for _ in $(seq 100); do
        kill -0 "$1" 2> /dev/null || break
        sleep 0.1
    done
    kill -9 "$1" 2> /dev/null
    wait "$1" 2> /dev/null
}

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$tmp/display" > "$tmp/xvfb.log" 2>&1 &
at_exit "stop_process $!"
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
if [ ! -s "$tmp/display" ]; then
    fail "Xvfb starts"
    cat "$tmp/xvfb.log"
    finish_checks
    exit
fi

# Thunderbird writes into the home directory (~/.thunderbird, ~/.cache) and TMPDIR even
# with a profile of its own: all of it goes into the test's directory.
HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config XDG_CACHE_HOME=$tmp/home/.cache \
    XDG_DATA_HOME=$tmp/home/.local/share XDG_STATE_HOME=$tmp/home/.local/state \
    TMPDIR=$tmp/home/tmp DISPLAY=":$(head -n 1 "$tmp/display")" \
    thunderbird --marionette --remote-allow-system-access -profile "$profile" -no-remote \
    > "$tmp/thunderbird.log" 2>&1 &
thunderbird_pid=$!
at_exit "stop_process $thunderbird_pid"

python3 "$here/marionette_client.py" "$profile/MarionetteActivePort" 240 --quit \
    < "$here/local_folders.js" > "$tmp/folders.json" 2> "$tmp/client.err"
status=$?
check "Thunderbird answers through Marionette" test $status -eq 0
if [ $status -ne 0 ]; then
    cat "$tmp/client.err"
    echo "--- Thunderbird's output:"
    tail -n 20 "$tmp/thunderbird.log"
    finish_checks
    exit
fi
echo "Export, Thunderbird's start and its reading of the folders: $((SECONDS - started)) s"

# What Thunderbird shows against what is expected, one line per check.
python3 "$here/thunderbird_compare.py" "$cli" "$store" "$tmp/export" "$tmp/folders.json" \
    > "$tmp/checks.txt" 2>&1
status=$?
while IFS= read -r line; do
    case $line in
        "ok   "*) pass "${line#ok   }" ;;
        "FAIL "*) fail "${line#FAIL }" ;;
        *) echo "$line" ;;
    esac
done < "$tmp/checks.txt"
check "the comparison runs to its end" test $status -eq 0

finish_checks
