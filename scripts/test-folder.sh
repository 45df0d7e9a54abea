#!/usr/bin/env bash
# Source this: gives the test run one private folder, with the home folder
# (HOME) and the temporary folder (TMPDIR) of everything it starts inside, and
# a short folder in /tmp for sockets (ZELVAN_SOCKET_FOLDER: a Unix socket's
# address holds at most 107 bytes, which a folder deep in a long TMPDIR
# exceeds). Both go when the sourcing shell ends, whether the run finishes,
# fails or is interrupted (Ctrl-C, SIGTERM, SIGHUP, to the shell alone or to
# its process group). A test that is killed cannot tidy up after itself, so
# what it made is ended and removed here: first every process of the run, also
# one that is stopped, has left the run's process group or lost its parent;
# then every mount left inside (a drive test's FUSE volume, live or dead) is
# unmounted; then the folders go, also where a test left a folder it cannot
# write to, but never across a mount: where one cannot be unmounted, the folder
# stays and the run says so.
#
# Start the tests with zelvan_run_tests: they run in a process group of their
# own, which ends with the run however the run is ended.

# Mount points are listed by their resolved paths, and the sound server
# refuses a relative home: the folder is named by its resolved path.
if ! ZELVAN_TEST_FOLDER=$(realpath -e -- "${TMPDIR:-/tmp}") ||
    ! ZELVAN_TEST_FOLDER=$(mktemp -d "$ZELVAN_TEST_FOLDER/zelvan-tests.XXXXXX") ||
    ! ZELVAN_TEST_FOLDER=$(realpath -e -- "$ZELVAN_TEST_FOLDER"); then
    echo "test-folder.sh: no folder for the tests can be made in the temporary folder ${TMPDIR:-/tmp}" >&2
    ZELVAN_TEST_FOLDER=""
    return 1
fi
ZELVAN_SOCKET_FOLDER=""
ZELVAN_RUN_GROUP=""

# The mount points at or below $1, deepest first. /proc/mounts writes a blank,
# a tab, a line break and a backslash as \040, \011, \012 and \134.
zelvan_mounts_below() {
    local mountPoint
    while read -r _ mountPoint _; do
        printf -v mountPoint '%b' "${mountPoint//\\/\\0}"
        case "$mountPoint" in "$1" | "$1"/*) printf '%s\n' "$mountPoint" ;; esac
    done </proc/mounts | LC_ALL=C sort -r
}

# The live processes (zombies aside) of the run that carries the folder $1,
# but this shell: those that carry it in their environment, and those of the
# tests' process group, also where they have lost their parent.
zelvan_run_processes() {
    local folder=$1 file pid stat fields
    local -A marked=()
    for file in $(grep -lszxF -- "ZELVAN_TEST_FOLDER=$folder" /proc/[0-9]*/environ); do
        pid=${file#/proc/}
        marked[${pid%/environ}]=1
    done
    for file in /proc/[0-9]*/stat; do
        pid=${file#/proc/}
        pid=${pid%/stat}
        if [ "$pid" = "$$" ] || [ "$pid" = "$BASHPID" ]; then continue; fi
        read -r stat 2>/dev/null <"$file" || continue
        # pid (name) state parent group ...: the name may hold ") ".
        read -r -a fields <<<"${stat##*) }"
        [ "${fields[0]}" != Z ] || continue
        if [ -n "${marked[$pid]:-}" ] || [ "${fields[2]}" = "${ZELVAN_RUN_GROUP:-none}" ]; then
            printf '%s\n' "$pid"
        fi
    done
}

# Ends every process of the run: TERM, then CONT, as a stopped process (a
# frozen sound server) acts on a signal only once it goes on; KILL for what
# still runs seconds later.
zelvan_end_run_processes() {
    local folder=$1 pids round
    for round in $(seq 100); do
        pids=$(zelvan_run_processes "$folder")
        [ -n "$pids" ] || break
        # shellcheck disable=SC2086
        case "$round" in
            1) kill -TERM $pids 2>/dev/null; kill -CONT $pids 2>/dev/null ;;
            50) kill -KILL $pids 2>/dev/null ;;
        esac
        sleep 0.1
    done
    wait 2>/dev/null || true
}

# Removes the folder $1 and what is in it, but never across a mount: what is
# mounted inside is unmounted first, and where that fails the folder stays.
zelvan_remove_folder() {
    local folder=$1 mountPoint mounted
    [ -n "$folder" ] && [ -e "$folder" ] || return 0
    while read -r mountPoint; do
        [ -n "$mountPoint" ] || continue
        fusermount -u -q "$mountPoint" 2>/dev/null || fusermount -u -z -q "$mountPoint" 2>/dev/null ||
            umount "$mountPoint" 2>/dev/null || umount -l "$mountPoint" 2>/dev/null || true
    done < <(zelvan_mounts_below "$folder")
    # A process of a killed test may still be writing its last files.
    for _ in $(seq 100); do
        mounted=$(zelvan_mounts_below "$folder")
        if [ -n "$mounted" ]; then
            echo "test-folder.sh: $folder is left as it is: a volume mounted inside it could not be unmounted:" >&2
            printf '  %s\n' "$mounted" >&2
            return 1
        fi
        # -xdev and --one-file-system: no step into a volume mounted meanwhile.
        find "$folder" -xdev -type d ! -perm -u=rwx -exec chmod u+rwx {} \; 2>/dev/null || true
        rm -rf --one-file-system -- "$folder" 2>/dev/null || true
        [ -e "$folder" ] || return 0
        sleep 0.1
    done
    echo "test-folder.sh: cannot remove the tests' folder $folder" >&2
    return 1
}

zelvan_remove_test_folder() {
    [ -n "${ZELVAN_TEST_FOLDER:-}" ] || return 0
    local folder=$ZELVAN_TEST_FOLDER sockets=$ZELVAN_SOCKET_FOLDER
    ZELVAN_TEST_FOLDER=""
    zelvan_end_run_processes "$folder"
    ZELVAN_RUN_GROUP=""
    zelvan_remove_folder "$folder" || true
    zelvan_remove_folder "$sockets" || true
}

# Ended by a signal: everything of the run ends, the folders go, and the shell
# then ends through that signal, as its caller expects.
zelvan_interrupted() {
    trap - "$1"
    zelvan_remove_test_folder
    kill -s "$1" "$$"
}

# Runs a command, the tests, in a process group of its own, and returns its
# exit status. The shell waits in `wait`, which a signal interrupts at once,
# so an interrupted run ends the group before it leaves; the group also takes
# what a test leaves behind stopped or without its parent. A background
# command ignores Ctrl-C where the shell has no job control: the default is
# given back, for tests of an interrupted run.
zelvan_run_tests() {
    local status=0
    setsid -w env --default-signal=INT,QUIT "$@" &
    ZELVAN_RUN_GROUP=$!
    wait "$ZELVAN_RUN_GROUP" || status=$?
    return "$status"
}

trap zelvan_remove_test_folder EXIT
trap 'zelvan_interrupted INT' INT
trap 'zelvan_interrupted TERM' TERM
trap 'zelvan_interrupted HUP' HUP

if ! ZELVAN_SOCKET_FOLDER=$(mktemp -d /tmp/zelvan-sockets.XXXXXX) ||
    ! ZELVAN_SOCKET_FOLDER=$(realpath -e -- "$ZELVAN_SOCKET_FOLDER"); then
    echo "test-folder.sh: no folder for the tests' sockets can be made in /tmp" >&2
    zelvan_remove_test_folder
    return 1
fi
mkdir -p "$ZELVAN_TEST_FOLDER/home" "$ZELVAN_TEST_FOLDER/tmp"
export ZELVAN_TEST_FOLDER ZELVAN_SOCKET_FOLDER
export HOME="$ZELVAN_TEST_FOLDER/home"
export TMPDIR="$ZELVAN_TEST_FOLDER/tmp"
