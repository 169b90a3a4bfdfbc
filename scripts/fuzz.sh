#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (core instrumented, ASan + UBSan) in build/fuzz and
# runs each for a bounded time from its seed corpus: the sample loading path, the trace reader,
# the settings file as the application loads it, and a sound pack's config.json and
# profile.yaml.
# Usage: scripts/fuzz.sh [seconds for the sample loader (60)] [seconds for each other (30)]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/install-deps.sh
sample_seconds="${1:-60}"
other_seconds="${2:-30}"
build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKIVO_BUILD_ADAPTERS=OFF -DKIVO_BUILD_BENCH=OFF -DKIVO_BUILD_FUZZ=ON -DKIVO_WERROR=ON \
    -DKIVO_SANITIZE="address;undefined" \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >/dev/null
cmake --build "$build" --parallel "$(nproc)" \
    --target kivo_fuzz_sample_loading kivo_fuzz_trace_reader kivo_fuzz_settings_text \
    kivo_fuzz_pack_config kivo_fuzz_profile_yaml
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# Qt must not look for a display or a desktop's settings while the settings fuzzer runs.
export QT_QPA_PLATFORM=offscreen
work="$(mktemp -d)"
trap 'kill $(jobs -rp) 2>/dev/null || true; rm -rf "$work"' EXIT

# Each fuzzer is one single-threaded process with a fixed time, so they run side by side, as
# many at once as there are cores (longest first); each writes its own log, printed in the
# order below once all are done, so the output reads the same at any core count.
lanes="$(nproc)"
names=()
# fuzz TARGET CORPUS_DIR SECONDS MAX_LEN: starts one fuzzer in the background
fuzz() {
    local corpus="$work/$1"
    mkdir -p "$corpus"
    cp "tests/fuzz/corpus/$2"/* "$corpus"/
    while [ "$(jobs -rp | wc -l)" -ge "$lanes" ]; do
        wait -n || true
    done
    names+=("$1")
    {
        local status=0
        echo "fuzz: $1 for $3 s"
        "$build/tests/fuzz/$1" "$corpus" -max_total_time="$3" -timeout=10 \
            -rss_limit_mb=2048 -max_len="$4" -print_final_stats=1 || status=$?
        echo "$status" >"$work/$1.status"
    } >"$work/$1.log" 2>&1 &
}
fuzz kivo_fuzz_sample_loading sample_loading "$sample_seconds" 65536
# Longer than the reader's 64 KiB line limit, so the fuzzer can reach it.
fuzz kivo_fuzz_trace_reader trace_reader "$other_seconds" 131072
fuzz kivo_fuzz_settings_text settings_text "$other_seconds" 16384
# Past the reader's 1 MiB limit is refused by size alone; 64 KiB reaches every shape.
fuzz kivo_fuzz_pack_config pack_config "$other_seconds" 65536
# yaml-cpp under the reader: the same 64 KiB (its depth guard stops deep nesting well before).
fuzz kivo_fuzz_profile_yaml profile_yaml "$other_seconds" 65536
wait

failed=0
for name in "${names[@]}"; do
    cat "$work/$name.log"
    status="$(cat "$work/$name.status" 2>/dev/null || echo missing)"
    if [ "$status" != 0 ]; then
        echo "fuzz: $name failed (exit status $status)" >&2
        failed=1
    fi
done
exit "$failed"
