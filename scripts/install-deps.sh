#!/usr/bin/env bash
# Installs the Debian 12 packages the build needs, when any is missing. Run as root (or
# with sudo available); does nothing on a machine that has them all.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    libgtest-dev libgmock-dev googletest libbenchmark-dev libcli11-dev
    python3 time
    # Reading messages as MIME (src/mime)
    libgmime-3.0-dev
    # Manifests: SHA-256 (libcrypto) and JSON Lines
    libssl-dev nlohmann-json3-dev
    # Reading the users' registry hives (NTUSER.DAT) of an old disk (src/platform), and
    # hivexget, with which the tests check the hive fixtures they write
    libhivex-dev libhivex-bin
    # The help file (help.chm) is compiled with chmcmd
    fp-utils
    # The dorvane window, its tests on the offscreen platform and the screenshot script
    qt6-base-dev qt6-base-dev-tools libgl-dev xvfb xauth
    # Packages: dpkg-shlibdeps works out the .deb's dependencies
    dpkg-dev file
    # The manual page of dorvane-cli, made from its help; the package test's checks
    # (lintian, desktop-file-validate, appstreamcli), and the file-type database and man
    # that the installed package is tried with
    help2man lintian desktop-file-utils appstream shared-mime-info man-db
    # The fuzz targets (libFuzzer) and the sanitizer runs
    clang-14 libclang-rt-14-dev
    # The Windows build, run under Wine
    g++-mingw-w64-x86-64 wine wine64
    # The Win32 window's checks: clicks on a private Xvfb display (xvfb is listed above)
    xdotool
    # The Thunderbird export opened in Thunderbird itself, driven through its Marionette
    # remote protocol on a private Xvfb display
    thunderbird
    # The Windows zip's contents, listed by the Windows checks
    unzip
    # Uploading to IMAP accounts (src/upload), and the Dovecot server the upload tests and
    # benchmark start on 127.0.0.1; openssl makes its certificate at test time
    libetpan-dev dovecot-imapd openssl
)

# Another program may be installing packages (a desktop's automatic updates hold the lock
# for minutes after boot): wait this many seconds for it rather than fail at once.
lock_timeout=${DORVANE_APT_LOCK_TIMEOUT:-300}

# Prints who holds the lock on FILE ("process PID (NAME)") and succeeds while it is held.
# apt locks with fcntl, which flock(1) does not see; /proc/locks lists those locks by
# device and inode and needs no tool that may still be missing here.
lock_holder() {
    local file=$1 dev inode id pid
    [ -e "$file" ] || return 1
    read -r dev inode < <(stat -L -c '%d %i' "$file")
    id=$(printf '%02x:%02x:%s' $(( ((dev >> 8) & 0xfff) | ((dev >> 32) & ~0xfff) )) \
        $(( (dev & 0xff) | ((dev >> 12) & ~0xff) )) "$inode")
    # Field 6 holds the device and inode on the holder's line; a waiter's line has an
    # extra "->" and does not match.
    pid=$(awk -v id="$id" '$6 == id { print $5; exit }' /proc/locks)
    [ -n "$pid" ] || return 1
    echo "process $pid ($(cat "/proc/$pid/comm" 2> /dev/null || echo "another program"))"
}

# apt-get ARGS..., once the locks that its command takes are free. The wait is announced
# once, not once a second, and ends in a one-line error naming the lock if it is still
# held after lock_timeout seconds.
apt_get() {
    local locks lock holder deadline=$((SECONDS + lock_timeout))
    if [ "$1" = update ]; then
        # DPkg::Lock::Timeout does not cover this one: apt-get update fails at once.
        locks=(/var/lib/apt/lists/lock)
    else
        locks=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/cache/apt/archives/lock)
    fi
    for lock in "${locks[@]}"; do
        if holder=$(lock_holder "$lock"); then
            echo "waiting for the package lock ($lock) held by $holder..."
            while holder=$(lock_holder "$lock"); do
                if [ "$SECONDS" -ge "$deadline" ]; then
                    echo "error: the package lock ($lock) is still held by $holder after" \
                        "${lock_timeout}s; try again once it has finished" >&2
                    exit 1
                fi
                sleep 1
            done
        fi
    done
    # Should another program take the lock between the check and apt-get, apt-get waits
    # for the rest of the time itself.
    local rest=$((deadline - SECONDS))
    [ "$rest" -gt 0 ] || rest=1
    "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout="$rest" "$@"
}

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    apt_get update -qq
    apt_get install -y -qq --no-install-recommends "${missing[@]}"
fi
