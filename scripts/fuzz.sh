#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs each for a bounded time
# from its seed corpus. New inputs a target finds stay in build-fuzz/<name>-corpus;
# a crash stops the run with its input saved in build-fuzz/<name>-crashes.
# FUZZ_SECONDS gives every target that time instead of its own; names given as
# arguments (html, params, ...) run only those targets.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-2}

# One line a target: name, seed corpus, dictionary (- for none), longest input,
# seconds. The CMake target <name>_fuzz is built from the corpus's folder, and
# a fuzz-lsan.supp there holds its leak suppressions.
targets=(
  "html tests/html/fuzz-corpus tests/html/fuzz.dict 4096 60"
)
# Query parameters and the fee price.
targets+=(
  "params tests/db/params-corpus tests/db/params.dict 2048 20"
  "price tests/driver/price-corpus - 64 20"
)
# The profile reader (DIZ.ini, dbengine.ini) and the code page 1250 conversion.
targets+=(
  "profile tests/db/fuzz-profile-corpus - 8192 20"
  "cp1250 tests/db/fuzz-cp1250-corpus - 4096 20"
)

selected=()
for line in "${targets[@]}"; do
  read -r name _ <<<"$line"
  if [ $# -eq 0 ] || [[ " $* " == *" $name "* ]]; then selected+=("$line"); fi
done

cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMORA_FUZZ=ON -DVELMORA_SANITIZE=ON -DVELMORA_BENCH=OFF \
  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
binaries=()
for line in "${selected[@]}"; do
  read -r name _ <<<"$line"
  binaries+=("${name}_fuzz")
done
cmake --build build-fuzz -j"$jobs" --target "${binaries[@]}"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1"
for line in "${selected[@]}"; do
  read -r name seeds dict max_len seconds <<<"$line"
  folder=$(dirname "$seeds")
  supp=$folder/fuzz-lsan.supp
  [ -f "$supp" ] || supp=tests/support/lsan.supp
  options=(-max_total_time="${FUZZ_SECONDS:-$seconds}" -max_len="$max_len" -timeout=30 -rss_limit_mb=4096
    -print_final_stats=1 -artifact_prefix="build-fuzz/$name-crashes/")
  [ "$dict" = - ] || options+=(-dict="$dict")
  mkdir -p "build-fuzz/$name-corpus" "build-fuzz/$name-crashes"
  echo "== fuzz $name"
  LSAN_OPTIONS="suppressions=$PWD/$supp:print_suppressions=0" \
    "build-fuzz/$folder/${name}_fuzz" "${options[@]}" "build-fuzz/$name-corpus" "$seeds"
done
