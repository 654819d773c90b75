#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test suite; fails when any test fails.
#   0. the include lines of src/ against the layering (scripts/check-includes.sh);
#   1. the fuzz targets, each for a bounded time from its corpus (clang, libFuzzer);
#   2. the Windows build under Wine: its test suite and the Windows checks;
#   3. the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer;
#   4. the Debian package, checked (lintian, desktop and AppStream files), installed and
#      run, then the whole suite in the default build.
# Then it fails, naming them, if the run left anything new in /tmp or the home directory.
set -euo pipefail
cd "$(dirname "$0")/.."
source tests/test_helpers.sh
scripts/install-deps.sh

# Without a session (CI, ssh) Qt falls back to /tmp/runtime-$USER and keeps it.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    make_temp_dir XDG_RUNTIME_DIR runtime
    export XDG_RUNTIME_DIR
fi

# The top of /tmp and of the home directory, and one level into where programs keep their
# settings and caches: enough to see what a test forgot, and quick to list. The sockets and
# locks that the X server and the Wine server keep between runs are not traces of the run.
not_traces='^/tmp/(\.X11-unix|\.ICE-unix|\.font-unix|\.X[0-9]+-lock|\.wine-[0-9]+)$'
traces() {
    local dir
    for dir in /tmp "${TMPDIR:-/tmp}" "$HOME" "$HOME/.cache" "$HOME/.config" "$HOME/.local" \
        "$HOME/.local/share" "$HOME/.local/state"; do
        if [ -d "$dir" ]; then find "$dir" -mindepth 1 -maxdepth 1 2> /dev/null || true; fi
    done | { grep -Ev "$not_traces" || true; } | sort -u
}
before=$(traces)
left_behind() { comm -13 <(printf '%s\n' "$before") <(traces); }

stage() { echo; echo "== $* ($(date +%T))"; }

stage "Layering of the includes"
bash scripts/check-includes.sh

stage "Fuzz targets"
bash scripts/fuzz.sh "${DORVANE_FUZZ_SECONDS:-30}"

stage "Windows build under Wine"
bash scripts/windows-check.sh

stage "Sanitizers"
scripts/build.sh sanitizers
ctest --preset sanitizers --parallel "$(nproc)"

stage "Default build and its package"
scripts/build.sh default
bash tests/packaging/deb_test.sh build/default
ctest --preset default --parallel "$(nproc)"

stage "Nothing left in /tmp or $HOME"
left=$(left_behind)
if [ -n "$left" ]; then
    # A program that is still finishing may not have removed its files yet.
    sleep 2
    left=$(left_behind)
fi
if [ -n "$left" ]; then
    echo "The run left these behind:"
    sed 's/^/    /' <<< "$left"
    exit 1
fi
echo "nothing left behind"
