#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs every test
# through CTest: offscreen widgets, a temporary home folder and a private
# PulseAudio null sink.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
bash scripts/build.sh -DZELVAN_WERROR=ON

export QT_QPA_PLATFORM=offscreen
export HOME
HOME=$(mktemp -d)
# shellcheck source=scripts/pulse-null-sink.sh
source scripts/pulse-null-sink.sh
cleanup() { [ -n "$ZELVAN_PULSE_PID" ] && kill "$ZELVAN_PULSE_PID" 2>/dev/null; wait 2>/dev/null || true; }
trap cleanup EXIT

ctest --test-dir build --output-on-failure -j"$(nproc)"
