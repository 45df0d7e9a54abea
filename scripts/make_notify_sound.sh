#!/usr/bin/env bash
# Makes the export's notification sound, resources/sounds/notify.mp3: two
# short sine tones (E6 then A6) with soft ends, mono, 0.6 s. Run by hand after
# a change; the MP3 is committed so that a normal build needs no sound tools.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sox -n -r 44100 -c 1 -b 16 "$work/first.wav" synth 0.22 sine 1318.5 fade q 0.01 0.22 0.12 vol 0.5
sox -n -r 44100 -c 1 -b 16 "$work/second.wav" synth 0.38 sine 1760 fade q 0.01 0.38 0.3 vol 0.5
sox "$work/first.wav" "$work/second.wav" "$work/chime.wav"
lame --quiet -b 96 "$work/chime.wav" resources/sounds/notify.mp3
