#!/usr/bin/env bash
# Builds the Debian package and checks it as Debian and the desktops would: lintian with
# no error and no warning, desktop-file-validate and appstreamcli on what it installs.
# Then installs it with dpkg -i and, as a user other than root, runs dorvane-cli, finds
# the manual pages, and starts the installed window offscreen on a .dbx file with Help
# pressed; the package is purged again however the test ends. Run as root (or with sudo
# at hand) on a machine without the package installed.
#   tests/packaging/deb_test.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
source "$(dirname "$0")/../test_helpers.sh"

(cd "$build" && cpack -G DEB > /dev/null)
deb=$(ls -t "$build"/dorvane_*.deb | head -n 1)
version=$(dpkg-deb -f "$deb" Version)
echo "package: $(basename "$deb")"
dpkg-deb -f "$deb" Depends
probe=$build/tests/packaging/libdorvane_window_probe.so
[ -f "$probe" ] || { echo "Not built: $probe (the build has no window)" >&2; exit 1; }

# The checks run as a user of their own, as anybody who is not root would run the
# programs; the system user is made once and kept.
user=dorvane-test
as_root=()
if [ "$(id -u)" -eq 0 ]; then
    id -u "$user" > /dev/null 2>&1 ||
        useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
            "$user"
else
    as_root=(sudo)
    user=$(id -un)
fi

# Everything the user reads or writes lies in one scratch directory: a home, a runtime
# directory and a TMPDIR of its own (lintian and Qt keep their files there, not in /tmp).
make_temp_dir scratch package
mkdir -p "$scratch"/{home,runtime,tmp,unpacked}
chmod 700 "$scratch/runtime"
cp "$deb" "$probe" "$build/demo/store/Inbox.dbx" "$scratch/"
# The same folder without its extension: the desktop must know it by its first bytes.
cp "$build/demo/store/Inbox.dbx" "$scratch/mail-folder"
dpkg -x "$deb" "$scratch/unpacked"
[ "$user" = "$(id -un)" ] || chown -R "$user:" "$scratch"
as_user() {
    local run=()
    [ "$user" = "$(id -un)" ] || run=(setpriv --reuid="$user" --regid="$user" --init-groups)
    "${run[@]}" env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME="$scratch/home" \
        XDG_RUNTIME_DIR="$scratch/runtime" TMPDIR="$scratch/tmp" "$@"
}

# A named check whose output is shown only when it fails.
quiet_check() {
    local name=$1 output
    shift
    if output=$("$@" 2>&1); then
        pass "$name"
    else
        fail "$name"
        sed 's/^/    /' <<< "$output"
    fi
}

# What Debian's checker says, in full, whatever it says: an override would appear in
# packaging/ with its one-line reason.
echo "lintian:"
if lintian_output=$(as_user lintian --fail-on error,warning "$scratch/$(basename "$deb")" 2>&1); then
    lintian_status=0
else
    lintian_status=$?
fi
sed 's/^/    /' <<< "${lintian_output:-(nothing to report)}"
check "lintian: no error, no warning" [ "$lintian_status" -eq 0 ]
quiet_check "desktop-file-validate" \
    as_user desktop-file-validate "$scratch/unpacked/usr/share/applications/dorvane.desktop"
# --no-net: the check of the web addresses is not the package's to pass on a machine
# without the network.
quiet_check "appstreamcli validate" \
    as_user appstreamcli validate --no-net "$scratch"/unpacked/usr/share/metainfo/*.metainfo.xml

# Installed for real, purged afterwards; a dorvane already installed here is the user's,
# and not the test's to replace or remove.
if dpkg-query -W -f='${Status}' dorvane 2> /dev/null | grep -q "installed"; then
    echo "The dorvane package is installed on this machine; remove it (dpkg -r dorvane) to" \
        "run this test, which installs its own and purges it afterwards." >&2
    exit 1
fi
at_exit "${as_root[*]} dpkg --purge dorvane > /dev/null 2>&1"
if ! install_output=$("${as_root[@]}" dpkg -i "$deb" 2>&1); then
    echo "$install_output"
    fail "dpkg -i"
    finish_checks
fi
pass "dpkg -i $(basename "$deb")"

check "dorvane-cli --version" [ "$(as_user dorvane-cli --version)" = "dorvane-cli $version" ]
check "man -w dorvane-cli" [ "$(as_user man -w dorvane-cli)" = /usr/share/man/man1/dorvane-cli.1.gz ]
check "man -w dorvane" [ "$(as_user man -w dorvane)" = /usr/share/man/man1/dorvane.1.gz ]
# The package's triggers taught the system the file type and the program that opens it.
check "file type known: application/x-dbx" test -f /usr/share/mime/application/x-dbx.xml
check "dorvane opens application/x-dbx" \
    grep -qx 'application/x-dbx=dorvane.desktop;' /usr/share/applications/mimeinfo.cache

# The installed window, offscreen, on the demo Inbox given as its argument; the probe
# reports what it lists and presses Help. The offscreen platform has no desktop opener, so
# Help ends in its box naming the file it found, which is the file the package installed.
report=$scratch/report
as_user QT_QPA_PLATFORM=offscreen DORVANE_PROBE_REPORT="$report" \
    DORVANE_PROBE_MIME_FILE="$scratch/mail-folder" LD_PRELOAD="$scratch/$(basename "$probe")" \
    timeout 60 dorvane "$scratch/Inbox.dbx" > "$scratch/window.log" 2>&1 || true
if [ ! -f "$report" ] || ! grep -qx done "$report"; then
    echo "The window did not report; its output:"
    sed 's/^/    /' "$scratch/window.log"
fi
listed=$(as_user dorvane-cli list "$scratch/Inbox.dbx" --json | wc -l)
check "window lists the file's messages" [ "$(grep -c '^row: ' "$report" 2> /dev/null)" -eq "$listed" ]
check "window status bar: $listed messages" grep -qx "status: $listed messages" "$report"
check "window knows a .dbx by its content" grep -qx "mime: application/x-dbx" "$report"
help_box="box: No program is set up to open help.chm. The help is the file"
help_box+=" /usr/bin/../share/dorvane/help.chm; a CHM viewer such as xchm opens it."
check "Help finds /usr/share/dorvane/help.chm" grep -qxF "$help_box" "$report"
if [ "$(grep -c '^box: ' "$report" 2> /dev/null)" = 1 ]; then
    pass "no other box"
else
    fail "no other box"
    grep '^box: ' "$report" 2> /dev/null | sed 's/^/    /' || true
fi

finish_checks
