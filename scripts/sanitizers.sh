#!/usr/bin/env bash
# Builds and runs the unit suite under AddressSanitizer + UndefinedBehaviorSanitizer and under
# ThreadSanitizer. Usage: scripts/sanitizers.sh [asan|tsan]...  (default: both)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/install-deps.sh
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(asan tsan)
for preset in "${presets[@]}"; do
    scripts/build.sh "$preset"
    ctest --preset "$preset" --parallel "$(nproc)"
done
