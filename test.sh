#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs every test
# through CTest: offscreen widgets, a private PulseAudio null sink, and a home
# and a temporary folder of the run's own, removed when it ends, also when it
# is interrupted or killed (everything the tests started ends with it). Ends
# by listing the test cases that were skipped, and why.
set -euo pipefail
# A relative TMPDIR names a folder from where the run was started.
if [ -n "${TMPDIR:-}" ]; then
    TMPDIR=$(realpath -e -- "$TMPDIR") || {
        echo "test.sh: the temporary folder given in TMPDIR does not exist" >&2
        exit 1
    }
    export TMPDIR
fi
cd "$(dirname "$0")"
bash scripts/install-deps.sh
bash scripts/build.sh -DZELVAN_WERROR=ON

export QT_QPA_PLATFORM=offscreen
# shellcheck source=scripts/test-folder.sh
source scripts/test-folder.sh
# shellcheck source=scripts/pulse-null-sink.sh
source scripts/pulse-null-sink.sh

status=0
rm -f build/Testing/Temporary/LastTest.log
zelvan_run_tests ctest --test-dir build --output-on-failure -j"$(nproc)" || status=$?
bash scripts/skipped-tests.sh build/Testing/Temporary/LastTest.log
exit "$status"
