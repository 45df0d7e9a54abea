#!/usr/bin/env bash
# Installs what is missing, builds the program and its shipped files (not the
# tests and benchmarks: ./test.sh builds those), and starts it in build/bin
# (the program folder: the program finds its shipped files there).
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
bash scripts/build.sh --program
cd build/bin
exec ./zelvan "$@"
