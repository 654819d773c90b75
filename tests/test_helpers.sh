# Sourced by the shell tests and the scripts that run them, so that whatever they create
# goes away when they end, whether they pass, fail or are interrupted:
#   make_temp_dir VAR [LABEL]  creates an empty directory (mktemp -d, named
#                              dorvane-LABEL.XXXXXX, default label "test") and puts its
#                              path in the variable VAR; it is removed when the script exits.
#   at_exit 'COMMAND'          runs the shell command COMMAND when the script exits, before
#                              the directories are removed (e.g. stopping a server that
#                              uses one of them).
# A script that sources this sets no EXIT, INT or TERM trap of its own.

_dorvane_temp_dirs=()
_dorvane_exit_commands=()

_dorvane_clean_up() {
    local status=$? i
    # Last registered, first run: a later command may depend on what an earlier one set up.
    for ((i = ${#_dorvane_exit_commands[@]} - 1; i >= 0; i--)); do
        eval "${_dorvane_exit_commands[i]}" || true
    done
    if [ ${#_dorvane_temp_dirs[@]} -gt 0 ]; then
        rm -rf -- "${_dorvane_temp_dirs[@]}"
    fi
    return "$status"
}

trap _dorvane_clean_up EXIT
# Ctrl-C, a kill and a closed terminal end the script through the same clean-up.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

make_temp_dir() {
    local dir
    dir=$(mktemp -d --tmpdir "dorvane-${2:-test}.XXXXXX")
    _dorvane_temp_dirs+=("$dir")
    printf -v "$1" '%s' "$dir"
}

at_exit() {
    _dorvane_exit_commands+=("$*")
}

# The shell tests' checks, one line each, and the count at the end:
#   check NAME COMMAND...  runs COMMAND; "ok   NAME" when it succeeds, else "FAIL NAME".
#   pass NAME / fail NAME  the same for a check the test decides itself.
#   finish_checks          prints "P passed, F failed"; its status fails when any failed.
_dorvane_passed=0
_dorvane_failed=0
pass() { echo "ok   $1"; _dorvane_passed=$((_dorvane_passed + 1)); }
fail() { echo "FAIL $1"; _dorvane_failed=$((_dorvane_failed + 1)); }
check() {
    local name=$1
    shift
    if "$@"; then pass "$name"; else fail "$name"; fi
}
finish_checks() {
    echo "$_dorvane_passed passed, $_dorvane_failed failed"
    [ "$_dorvane_failed" -eq 0 ]
}
