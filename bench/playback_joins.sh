#!/usr/bin/env bash
# Plays 100 steps of 1 s on channel A through the main window's Start with
# playback_joins, offscreen, in a temporary home folder, into a private
# PulseAudio null sink that it starts, and prints the join silences, the
# steps' shortfalls and the first step's delay. With --stress the same run
# happens while stress-ng keeps 8 CPU workers busy (installed when missing).
#
#     bench/playback_joins.sh [--stress] [--list] [path/to/playback_joins]
#                             (default build/bench/playback_joins)
# --list prints every step's start, length and the silence before it. The
# program's debug log goes to playback_joins.log in the temporary folder.
set -euo pipefail
cd "$(dirname "$0")/.."
stress=false
list=()
while [ $# -gt 0 ]; do
    case "$1" in
    --stress) stress=true ;;
    --list) list=(--list) ;;
    *) break ;;
    esac
    shift
done
PROGRAM=$(realpath -m "${1:-build/bench/playback_joins}")
[ -x "$PROGRAM" ] || { echo "no $PROGRAM: build first" >&2; exit 1; }

if $stress; then
    # shellcheck source=bench/stress-ng.sh
    source bench/stress-ng.sh
fi

export QT_QPA_PLATFORM=offscreen
export HOME
HOME=$(mktemp -d)
unset PULSE_SERVER
stress_pid=""
cleanup() {
    [ -n "$stress_pid" ] && kill "$stress_pid" 2>/dev/null
    [ -n "${ZELVAN_PULSE_PID:-}" ] && kill "$ZELVAN_PULSE_PID" 2>/dev/null
    wait 2>/dev/null || true
    rm -rf "$HOME" "${ZELVAN_PULSE_DIR:-}"
}
trap cleanup EXIT
# shellcheck source=scripts/pulse-null-sink.sh
source scripts/pulse-null-sink.sh

if $stress; then
    stress-ng --cpu 8 --quiet &
    stress_pid=$!
    sleep 2
    echo "under stress-ng --cpu 8"
else
    echo "quiet machine (load average $(cut -d' ' -f1 /proc/loadavg))"
fi
# The program makes its own install folder and working directory.
log="${TMPDIR:-/tmp}/playback_joins.log"
"$PROGRAM" "${list[@]}" 2>"$log"
