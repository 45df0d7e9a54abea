#!/usr/bin/env bash
# Configures and builds into build/ (the program and the files it ships with
# end up in build/bin). With --program first, builds only the program and its
# shipped files, not the tests and benchmarks. The other arguments go to the
# configure step, e.g. -DZELVAN_WERROR=ON; a setting given once stays in
# build/ until changed.
set -euo pipefail
cd "$(dirname "$0")/.."
target=()
if [ "${1:-}" = "--program" ]; then
    target=(--target zelvan)
    shift
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build build -j"$(nproc)" "${target[@]}"
