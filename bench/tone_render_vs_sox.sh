#!/usr/bin/env bash
# Renders one hour of a 728 Hz tone (44100 Hz, 16-bit stereo) with
# tone_render and with sox, both to /dev/null, in the same run, and prints the
# times, the speed ratio, and the peak memory of one minute and of one hour.
#
#     bench/tone_render_vs_sox.sh [path/to/tone_render]    (default build/bench/tone_render)
set -euo pipefail
TONE_RENDER=$(realpath -m "${1:-$(dirname "$0")/../build/bench/tone_render}")
command -v sox >/dev/null || { echo "sox is not installed" >&2; exit 1; }
[ -x "$TONE_RENDER" ] || { echo "no $TONE_RENDER: build first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "GNU time (/usr/bin/time) is needed for the memory figures" >&2; exit 1; }

# Prints "<wall seconds> <peak KB>" of a command whose output goes to /dev/null.
measure() {
    local log
    log=$(mktemp)
    /usr/bin/time -f "%e %M" -o "$log" "$@" >/dev/null 2>/dev/null
    cat "$log"
    rm -f "$log"
}

ours_hour=$(measure "$TONE_RENDER" 728:3600000)
sox_hour=$(measure sox -n -r 44100 -b 16 -c 2 -t s16 - synth 3600 square 728)
ours_minute=$(measure "$TONE_RENDER" 728:60000)
sox_minute=$(measure sox -n -r 44100 -b 16 -c 2 -t s16 - synth 60 square 728)

read -r ours_s ours_kb <<<"$ours_hour"
read -r sox_s sox_kb <<<"$sox_hour"
read -r _ ours_minute_kb <<<"$ours_minute"
read -r _ sox_minute_kb <<<"$sox_minute"

printf '%-12s %12s %16s %16s\n' "" "1 h: seconds" "peak KB (1 min)" "peak KB (1 h)"
printf '%-12s %12s %16s %16s\n' tone_render "$ours_s" "$ours_minute_kb" "$ours_kb"
printf '%-12s %12s %16s %16s\n' sox "$sox_s" "$sox_minute_kb" "$sox_kb"
awk -v o="$ours_s" -v s="$sox_s" 'BEGIN { if (o < 0.01) o = 0.01;
    printf "whole runs (start-up included): tone_render %.0f x faster than sox\n", s / o }'
# The program's own clock, finer than time(1)'s hundredths, times the
# rendering alone.
fine=$("$TONE_RENDER" 728:3600000 2>&1 >/dev/null)
echo "$fine"
fine_s=$(sed -n 's/.* in \([0-9.]*\) s:.*/\1/p' <<<"$fine")
awk -v o="$fine_s" -v s="$sox_s" 'BEGIN { printf "rendering alone: tone_render %.0f x faster than sox\n", s / o }'
