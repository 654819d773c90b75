#!/usr/bin/env bash
# Cross-builds the core, the Windows platform layer, the CLI, the Win32 window and the core
# tests with MinGW-w64 and runs them under Wine in a throw-away prefix: the test suite, the
# real registry lookups written with `wine reg add`, reading the demo store through Windows
# paths, the share-mode rule, and the window driven on a private Xvfb display.
set -euo pipefail
cd "$(dirname "$0")/.."
source tests/test_helpers.sh
if ! command -v x86_64-w64-mingw32-g++-posix > /dev/null || ! command -v wine > /dev/null; then
    echo "MinGW-w64 or Wine is not installed: skipping the Windows checks"
    exit 0
fi

# Every Wine call runs in a prefix of its own, set up before the build because the build
# itself runs Wine (it writes the demo store with the cross-built writer). Left to Wine's
# default, the first call would create or change ~/.wine of whoever builds.
make_temp_dir wine_dir wine
export WINEPREFIX=$wine_dir/prefix
# Debian's wineserver keeps its socket and lock in a fresh wine-XXXXXX directory under
# TMPDIR and leaves it behind when it stops: keep that inside the throw-away directory too.
export TMPDIR=$wine_dir/tmp
mkdir "$WINEPREFIX" "$TMPDIR"
# Wine's menu builder would write launchers and menus into ~/.local and ~/.config, and
# the .NET and HTML engines, which nothing here uses, would be looked for or downloaded.
export WINEDLLOVERRIDES="winemenubuilder.exe,mscoree,mshtml=d"
# A successful run's Wine messages (missing fonts, wine32, fixme) are noise in the log;
# a failing test still shows its own output.
export WINEDEBUG=-all
# The server writes the registry into the prefix as it stops: wait for it before the
# prefix is removed.
at_exit 'wineserver -k > /dev/null 2>&1; wineserver -w > /dev/null 2>&1'
# The window's checks run on an X server of their own, which Wine must know before its
# first program starts.
window_display=""
if command -v Xvfb > /dev/null && command -v xdotool > /dev/null; then
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$wine_dir/display" \
        > /dev/null 2>&1 &
    at_exit "kill $! 2> /dev/null"
    for _ in $(seq 100); do [ -s "$wine_dir/display" ] && break; sleep 0.1; done
    window_display=":$(head -n 1 "$wine_dir/display")"
    export DISPLAY=$window_display
fi
# One server for the whole run. Left to itself it exits a few seconds after the last
# program does, and a test that starts at that moment cannot reach it.
wineserver -p
wineboot -i > /dev/null 2>&1 || true

cmake --preset windows > /dev/null
cmake --build --preset windows --parallel "$(nproc)"
ctest --preset windows
bash tests/windows/registry_checks.sh build/windows
if [ -n "$window_display" ]; then
    bash tests/windows/window_checks.sh build/windows
else
    echo "Xvfb or xdotool is not installed: skipping the window checks"
fi
# The zip holds the two programs, the help file, the README, the licence and the notes on
# running it from a command prompt (README-windows.txt), side by side at its top; the help
# file only where chmcmd could build it.
(cd build/windows && cpack -G ZIP > /dev/null)
zip=$(ls build/windows/dorvane-*-windows-x86_64.zip)
expected_zip="LICENSE README-windows.txt README.md dorvane-cli.exe dorvane.exe"
[ -f build/windows/src/ui/help.chm ] && expected_zip="LICENSE README-windows.txt README.md dorvane-cli.exe dorvane.exe help.chm"
packed=$(unzip -Z1 "$zip" | grep -v '/$' | sed 's|^[^/]*/||' | LC_ALL=C sort | tr '\n' ' ')
if [ "$packed" != "$expected_zip " ]; then
    echo "FAIL windows zip: expected [$expected_zip], got [$packed]"
    exit 1
fi
echo "ok   windows zip: $zip"
