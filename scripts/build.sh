#!/usr/bin/env bash
# Configures and builds into build/ (the program and the files it ships with
# end up in build/bin). Arguments go to the configure step, e.g.
# -DZELVAN_WERROR=ON; a setting given once stays in build/ until changed.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build build -j"$(nproc)"
