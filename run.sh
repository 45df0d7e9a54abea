#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program in build/bin
# (the program folder: the program finds its shipped files there).
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
bash scripts/build.sh
cd build/bin
exec ./zelvan "$@"
