#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs each for a bounded time
# from its seed corpus: the Mini-HTML engine (tests/html/fuzz-corpus), the
# profile reader and the code page 1250 conversion (tests/db/fuzz-*-corpus).
# New inputs each finds stay in build-fuzz/<name>-corpus; a crash stops the
# run with its input saved in build-fuzz/<name>-crashes.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-2}
seconds=${FUZZ_SECONDS:-60}
small_seconds=${FUZZ_SMALL_SECONDS:-20}

cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMORA_FUZZ=ON -DVELMORA_SANITIZE=ON -DVELMORA_BENCH=OFF \
  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build build-fuzz -j"$jobs" --target html_fuzz profile_fuzz cp1250_fuzz

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/html/fuzz-lsan.supp:print_suppressions=0"

# fuzz <name> <binary> <seconds> <seed corpus> [libFuzzer options...]
fuzz() {
  local name=$1 binary=$2 time=$3 seeds=$4
  shift 4
  mkdir -p "build-fuzz/$name-corpus" "build-fuzz/$name-crashes"
  "$binary" -max_total_time="$time" -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="build-fuzz/$name-crashes/" "$@" "build-fuzz/$name-corpus" "$seeds"
}

fuzz html build-fuzz/tests/html/html_fuzz "$seconds" tests/html/fuzz-corpus \
  -max_len=4096 -dict=tests/html/fuzz.dict
fuzz profile build-fuzz/tests/db/profile_fuzz "$small_seconds" tests/db/fuzz-profile-corpus \
  -max_len=8192
fuzz cp1250 build-fuzz/tests/db/cp1250_fuzz "$small_seconds" tests/db/fuzz-cp1250-corpus \
  -max_len=4096
