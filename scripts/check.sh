#!/usr/bin/env bash
# The developer's quick round: the normal build's tests without the slow
# lost-connection tests (label faults) and the package tests (label package).
# No sanitizer build and no fuzz run; `make test` runs everything.
set -euo pipefail
cd "$(dirname "$0")/../build"
# The tests mostly wait for the database's writes to reach the disk and for
# their own timers, not for the processor: three at a time per job.
jobs=${CHECK_JOBS:-$((${JOBS:-2} * 3))}
ctest --output-on-failure -j"$jobs" -LE '^(faults|package)$'
