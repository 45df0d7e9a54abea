#!/usr/bin/env bash
# Source this after test-folder.sh: starts a private PulseAudio server with a
# null sink "ci_sink" when no server answers, so playback can be played and
# recorded with no sound card. Sets PULSE_SERVER and ZELVAN_PULSE_PID (empty
# when a server was there). Its socket lies in the run's short socket folder
# (ZELVAN_SOCKET_FOLDER), which test-folder.sh removes with the run; without
# it, in a folder of its own in /tmp (ZELVAN_PULSE_DIR), for the caller to
# remove.
ZELVAN_PULSE_PID=""
if ! pactl info >/dev/null 2>&1 || ! pactl list short sinks 2>/dev/null | grep -q ci_sink; then
    if [ -n "${ZELVAN_SOCKET_FOLDER:-}" ]; then
        ZELVAN_PULSE_DIR=$(mktemp -d "$ZELVAN_SOCKET_FOLDER/sound.XXXXXX")
    else
        ZELVAN_PULSE_DIR=$(mktemp -d /tmp/zelvan-sound.XXXXXX)
    fi
    # A Unix socket's address holds at most 107 bytes.
    if [ "$(printf '%s' "$ZELVAN_PULSE_DIR/pulse.sock" | wc -c)" -gt 107 ]; then
        echo "pulse-null-sink.sh: the sound server's socket $ZELVAN_PULSE_DIR/pulse.sock is longer than the 107 bytes a Unix socket's address holds" >&2
        return 1
    fi
    export PULSE_SERVER="unix:$ZELVAN_PULSE_DIR/pulse.sock"
    export XDG_RUNTIME_DIR="$ZELVAN_PULSE_DIR/runtime"
    mkdir -m 0700 -p "$XDG_RUNTIME_DIR"
    pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit -n --use-pid-file=no \
        -L "module-native-protocol-unix socket=$ZELVAN_PULSE_DIR/pulse.sock auth-anonymous=1" \
        -L "module-null-sink sink_name=ci_sink rate=44100 channels=2 norewinds=1" \
        >"$ZELVAN_PULSE_DIR/pulse.log" 2>&1 &
    ZELVAN_PULSE_PID=$!
    for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
    pactl set-default-sink ci_sink >/dev/null 2>&1 || true
fi
