#!/usr/bin/env bash
# Runs every test: the sanitizer build of the platform, database and
# rich-text tests, the bounded fuzz run, then the whole suite of the normal
# build (last, so its summary closes the output).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-2}
export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1"

echo "== sanitizer build (platform, db, html)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON -DVELMORA_BENCH=OFF >/dev/null
# The list is read whole first: a grep that stops at its first match would
# cut the listing off, and pipefail would take that for a missing target.
targets_known=$(cmake --build build-asan --target help)
asan_targets=()
for t in platform_tests db_tests db_backup_tests html_tests; do
  if grep -q "^$t:" <<<"$targets_known"; then asan_targets+=("$t"); fi
done
if [ ${#asan_targets[@]} -gt 0 ]; then
  cmake --build build-asan -j"$jobs" --target "${asan_targets[@]}"
  (cd build-asan && ctest --output-on-failure -j"$jobs" -L '^(platform|db|html)$')
fi

if [ -x scripts/fuzz.sh ]; then
  echo "== fuzz"
  scripts/fuzz.sh
fi

echo "== full suite"
cmake --build build -j"$jobs"
cd build && ctest --output-on-failure -j"$jobs"
