#!/usr/bin/env bash
# Runs playback_edges, offscreen, in a temporary home folder, into a private
# PulseAudio null sink that it starts.
#
#     bench/playback_edges.sh [--load cpu|cpu-hdd|cpu-hdd-build] holes [STEPS]
#     bench/playback_edges.sh [--load cpu|cpu-hdd|cpu-hdd-build] low
#     bench/playback_edges.sh [--load cpu|cpu-hdd|cpu-hdd-build] pause-across
#     bench/playback_edges.sh [--load cpu|cpu-hdd|cpu-hdd-build] start [TIMES]
#
# --load cpu keeps 8 CPU workers busy with stress-ng, cpu-hdd adds 2 disk
# writers (stress-ng is installed when missing), cpu-hdd-build adds a build of
# this project from scratch with two jobs a core, over and over, in a folder of
# its own (a load average over 30 on 8 cores). With
# holes, a plain player (paplay) holding as much sound as the program
# (--latency-msec) plays the same two tones as one WAV into a second null sink
# at the same time, recorded with parecord, and its holes are counted the same
# way: what the machine allows. The load average is printed at the start and
# at the end. The program's debug log goes to playback_edges.log
# in TMPDIR (/tmp by default). PROGRAM may name another build (default
# build/bench/playback_edges).
set -euo pipefail
cd "$(dirname "$0")/.."
load=""
if [ "${1:-}" = --load ]; then
    load=$2
    shift 2
fi
mode=${1:?usage: playback_edges.sh [--load cpu|cpu-hdd|cpu-hdd-build] holes [STEPS] | low | pause-across | start [TIMES]}
shift
PROGRAM=$(realpath -m "${PROGRAM:-build/bench/playback_edges}")
[ -x "$PROGRAM" ] || { echo "no $PROGRAM: build first" >&2; exit 1; }

if [ -n "$load" ]; then
    # shellcheck source=bench/stress-ng.sh
    source bench/stress-ng.sh
fi

export QT_QPA_PLATFORM=offscreen
export HOME
HOME=$(mktemp -d)
work=$(mktemp -d)
unset PULSE_SERVER
pids=()
buildloop=""
cleanup() {
    [ -n "$buildloop" ] && kill -- -"$buildloop" 2>/dev/null
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    [ -n "${ZELVAN_PULSE_PID:-}" ] && kill "$ZELVAN_PULSE_PID" 2>/dev/null
    wait 2>/dev/null || true
    rm -rf "$HOME" "$work" "${ZELVAN_PULSE_DIR:-}"
}
trap cleanup EXIT
# shellcheck source=scripts/pulse-null-sink.sh
source scripts/pulse-null-sink.sh

case "$load" in
"") echo "quiet machine (load average $(cut -d' ' -f1 /proc/loadavg))" ;;
cpu) stress-ng --cpu 8 --quiet & pids+=($!) ;;
cpu-hdd | cpu-hdd-build)
    stress-ng --cpu 8 --hdd 2 --temp-path "$work" --quiet &
    pids+=($!)
    if [ "$load" = cpu-hdd-build ]; then
        # A session of its own, so that the build's own processes end with it.
        setsid bash -c 'while :; do
                rm -rf "$1"
                cmake -S . -B "$1" >/dev/null 2>&1
                cmake --build "$1" -j"$((2 * $(nproc)))" >/dev/null 2>&1
            done' build-loop "$work/build-load" &
        buildloop=$!
        sleep 20 # the build under way
    fi
    ;;
*) echo "unknown load $load" >&2; exit 1 ;;
esac
[ -n "$load" ] && { sleep 2; echo "under load: $load (load average $(cut -d' ' -f1 /proc/loadavg))"; }

reference=""
if [ "$mode" = holes ]; then
    steps=${1:-20}
    pactl load-module module-null-sink sink_name=ref_sink rate=44100 channels=2 norewinds=1 >/dev/null
    sox -n -r 44100 -c 2 -b 16 "$work/tones.wav" synth $((steps * 30)) sine 200 sine 1000 vol 0.9
    parecord --device=ref_sink.monitor --file-format=wav --format=s16le --rate=44100 \
        --channels=2 "$work/reference.wav" &
    recorder=$!
    pids+=("$recorder")
    # As much sound held as the program's output holds.
    paplay --latency-msec=400 --device=ref_sink "$work/tones.wav" &
    pids+=($!)
    reference=$work/reference.wav
fi

log="${TMPDIR:-/tmp}/playback_edges.log"
"$PROGRAM" "$mode" "$@" 2>"$log" || { tail -20 "$log"; exit 1; }
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

if [ -n "$reference" ]; then
    wait "${pids[-1]}" 2>/dev/null || true # the plain player, as long as the program's run
    sleep 0.5
    kill -INT "$recorder"
    wait "$recorder" 2>/dev/null || true
    sox "$reference" -t raw -e signed -b 16 "$work/reference.raw"
    "$PROGRAM" count-holes "$work/reference.raw"
fi
