#!/usr/bin/env bash
# Builds the Mini-HTML fuzz target with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs it for a bounded time
# from the seed corpus in tests/html/fuzz-corpus. New inputs it finds stay in
# build-fuzz/html-corpus; a crash stops the run with its input saved there.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-2}
seconds=${FUZZ_SECONDS:-60}

cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMORA_FUZZ=ON -DVELMORA_SANITIZE=ON -DVELMORA_BENCH=OFF \
  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build build-fuzz -j"$jobs" --target html_fuzz

corpus=build-fuzz/html-corpus
mkdir -p "$corpus" build-fuzz/html-crashes
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/html/fuzz-lsan.supp:print_suppressions=0"
build-fuzz/tests/html/html_fuzz -max_total_time="$seconds" -max_len=4096 -timeout=30 \
  -rss_limit_mb=4096 -dict=tests/html/fuzz.dict -print_final_stats=1 -artifact_prefix=build-fuzz/html-crashes/ \
  "$corpus" tests/html/fuzz-corpus
