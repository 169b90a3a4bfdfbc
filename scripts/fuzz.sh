#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (core instrumented, ASan + UBSan) in build/fuzz and
# runs each for a bounded time from its seed corpus. Usage: scripts/fuzz.sh [seconds per target]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/install-deps.sh
seconds="${1:-60}"
build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKIVO_BUILD_ADAPTERS=OFF -DKIVO_BUILD_BENCH=OFF -DKIVO_BUILD_FUZZ=ON \
    -DKIVO_SANITIZE="address;undefined" \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target kivo_fuzz_sample_loading
corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
cp tests/fuzz/corpus/sample_loading/* "$corpus"/
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
"$build"/tests/fuzz/kivo_fuzz_sample_loading "$corpus" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1
