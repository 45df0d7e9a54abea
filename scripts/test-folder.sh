#!/usr/bin/env bash
# Source this: gives the test run one private folder, with the home folder
# (HOME) and the temporary folder (TMPDIR) of everything it starts inside, and
# removes it when the sourcing shell ends, whether the run finishes, fails or
# is interrupted (Ctrl-C, SIGTERM, SIGHUP). A test that is killed cannot tidy
# up after itself, so what it made is removed here: the background processes
# the shell started are ended first, then every mount left inside (a drive
# test's FUSE volume, live or dead) is unmounted, then the folder goes, also
# where a test left a folder it cannot write to.
ZELVAN_TEST_FOLDER=$(mktemp -d "${TMPDIR:-/tmp}/zelvan-tests.XXXXXX")
mkdir -p "$ZELVAN_TEST_FOLDER/home" "$ZELVAN_TEST_FOLDER/tmp"
export HOME="$ZELVAN_TEST_FOLDER/home"
export TMPDIR="$ZELVAN_TEST_FOLDER/tmp"

# The mount points below $1, deepest first (/proc/mounts writes a blank as \040).
zelvan_mounts_below() {
    local mountPoint
    while read -r _ mountPoint _; do
        mountPoint=$(printf '%b' "$mountPoint")
        case "$mountPoint" in "$1"/*) printf '%s\n' "$mountPoint" ;; esac
    done </proc/mounts | sort -r
}

zelvan_remove_test_folder() {
    [ -n "${ZELVAN_TEST_FOLDER:-}" ] || return 0
    local folder=$ZELVAN_TEST_FOLDER mountPoint pids
    ZELVAN_TEST_FOLDER=""
    pids=$(jobs -p)
    if [ -n "$pids" ]; then
        # shellcheck disable=SC2086
        kill $pids 2>/dev/null || true
        wait 2>/dev/null || true
    fi
    while read -r mountPoint; do
        [ -n "$mountPoint" ] || continue
        fusermount -u -q "$mountPoint" 2>/dev/null || fusermount -u -z -q "$mountPoint" 2>/dev/null ||
            umount -l "$mountPoint" 2>/dev/null || true
    done < <(zelvan_mounts_below "$folder")
    # A process of a killed test may still be writing its last files.
    for _ in $(seq 100); do
        chmod -R u+rwx "$folder" 2>/dev/null || true
        rm -rf "$folder" 2>/dev/null || true
        [ -e "$folder" ] || return 0
        sleep 0.1
    done
    echo "cannot remove the tests' folder $folder" >&2
}

# bash runs the EXIT trap also when a signal ends it (Ctrl-C, SIGTERM,
# SIGHUP), after the command in the foreground has ended, and then still ends
# through that signal.
trap zelvan_remove_test_folder EXIT
