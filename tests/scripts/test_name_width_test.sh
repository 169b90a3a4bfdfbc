#!/usr/bin/env bash
# Keeps the test runner's output readable: ctest pads every result line to its longest test
# name, so one long name widens every line. With names of at most 76 characters every line of
# a run of fewer than 1000 tests ("944/944 Test #944: NAME ....   Passed   12.34 sec") fits 120
# columns. Names every test past the limit.
# Usage: test_name_width_test.sh CTEST BUILD_DIR
set -euo pipefail
ctest="$1"
build="$2"
limit=76
names="$("$ctest" --test-dir "$build" -N | sed -n 's/^ *Test *#[0-9]*: //p')"
[ -n "$names" ] || { echo "FAULT: ctest -N listed no tests in $build" >&2; exit 1; }
long="$(awk -v limit="$limit" 'length($0) > limit { printf "  %d %s\n", length($0), $0 }' <<<"$names")"
if [ -n "$long" ]; then
    echo "FAULT: test names longer than $limit characters (shorten the test, its case or its" \
         "instantiation's name):" >&2
    echo "$long" >&2
    exit 1
fi
echo "test-name-width: the longest of $(wc -l <<<"$names") names has" \
     "$(awk '{ if (length($0) > m) m = length($0) } END { print m }' <<<"$names") characters"
