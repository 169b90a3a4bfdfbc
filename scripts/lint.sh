#!/usr/bin/env bash
# The code gates: the folder floors (scripts/include-graph.py prints the include graph of src/
# and src/core/ and fails on a folder cycle or an include that runs up a floor), clang-format
# over src, tests and bench (any difference fails), then clang-tidy with the root .clang-tidy
# over every translation unit under src/ (the core, the adapters, the executable, the tools and
# the Qt application and windows), warnings as errors. clang-tidy reads the release preset's
# compile_commands.json, so run scripts/build.sh release first (CI does).
# Usage: scripts/lint.sh [graph|format|tidy]...  (default: all three)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
steps=("$@")
[ ${#steps[@]} -gt 0 ] || steps=(graph format tidy)
for step in "${steps[@]}"; do
    case "$step" in
    graph)
        scripts/include-graph.py
        ;;
    format)
        find src tests bench \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z |
            xargs -0 clang-format --dry-run --Werror
        echo "lint: clang-format clean"
        ;;
    tidy)
        [ -f build/release/compile_commands.json ] ||
            { echo "lint: build the release preset first (scripts/build.sh release)" >&2; exit 1; }
        # Only the project's own sources: generated files (moc, resources) live under build/.
        # GCC-only warning flags in the compile commands are no news to clang.
        run-clang-tidy -quiet -p build/release -j "$(nproc)" \
            -extra-arg=-Wno-unknown-warning-option "^$(pwd)/src/" >build/clang-tidy.log 2>&1 ||
            { grep -E 'warning:|error:' build/clang-tidy.log | sort -u >&2
              echo "lint: clang-tidy found problems (build/clang-tidy.log)" >&2; exit 1; }
        echo "lint: clang-tidy clean"
        ;;
    *)
        echo "lint: unknown step '$step' (graph, format or tidy)" >&2
        exit 2
        ;;
    esac
done
