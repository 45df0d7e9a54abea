#!/usr/bin/env bash
# Installs what is missing, builds the program and its shipped files (not the
# tests and benchmarks: ./test.sh builds those), and starts it in build/bin
# (the program folder: the program finds its shipped files there). Without a
# display it says so and stops after the build.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
bash scripts/build.sh --program
# Qt would abort with a trace of its platform plug-ins; say what is missing.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "run.sh: no display: Zelvan Resonance Desk needs a desktop session (X11 or Wayland); it is built in build/bin but was not started." >&2
    exit 1
fi
cd build/bin
exec ./zelvan "$@"
