#!/usr/bin/env bash
# Guards the demo trace's generator against drifting from the bundled demo: run where it
# expects the repository root, it must write resources/demo.jsonl exactly as shipped, so the
# next regeneration changes nothing nobody meant to change.
# Usage: demo_trace_generator_test.sh GENERATOR DEMO
set -euo pipefail
generator="$1"
demo="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/resources"
(cd "$work" && python3 "$generator")
if ! cmp -s "$work/resources/demo.jsonl" "$demo"; then
    echo "FAULT: $generator writes a demo that differs from $demo:" >&2
    diff "$demo" "$work/resources/demo.jsonl" | head -20 >&2
    exit 1
fi
echo "demo trace generator: writes the bundled demo byte for byte"
