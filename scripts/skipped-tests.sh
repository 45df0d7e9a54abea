#!/usr/bin/env bash
# Lists every test case a CTest run skipped, with the reason its test gave
# (the SKIP lines of Qt Test in the run's log): CTest counts a test program
# whose cases were skipped as passed, and names none of them.
# Usage: skipped-tests.sh build/Testing/Temporary/LastTest.log
set -euo pipefail
log=$1
[ -r "$log" ] || exit 0
awk '
    /^[0-9]+\/[0-9]+ Test: / { test = $3 }
    /^SKIP   : / { sub(/^SKIP   : /, ""); skipped[++count] = test ": " $0 }
    END {
        if (count == 0) { print "No test case was skipped."; exit }
        print count == 1 ? "1 test case was skipped:" : count " test cases were skipped:"
        for (i = 1; i <= count; ++i) print "  " skipped[i]
    }' "$log"
