#!/usr/bin/env bash
# Guards how the windows' module meets the program that loads it: the module must carry no copy
# of the core, the application or the translations (a second copy of their statics, metaobjects
# and catalogue resources in one process), and every symbol it leaves to its host must be
# exported by each host, or loading it fails ("undefined symbol") on the first opening.
#
# Usage: settings_ui_module_symbols_test.sh MODULE --hosts HOST... --parts ARCHIVE...
#   MODULE    kivo-settings-ui.so
#   HOST      an executable that loads the module (kivo, the settings-window probe)
#   ARCHIVE   the static libraries the hosts carry for it (kivo_core, kivo_app, translations)
set -euo pipefail
module="$1"
shift
hosts=()
parts=()
list=""
for word in "$@"; do
    case "$word" in
    --hosts | --parts) list="$word" ;;
    *) if [ "$list" = --hosts ]; then hosts+=("$word"); else parts+=("$word"); fi ;;
    esac
done
if [ ${#hosts[@]} -eq 0 ] || [ ${#parts[@]} -eq 0 ]; then
    echo "usage: see the script's header" >&2
    exit 2
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail=0

# What the parts define themselves (not inline copies every user makes: those are weak).
for part in "${parts[@]}"; do
    nm --defined-only "$part" 2>/dev/null | awk 'NF == 3 && $2 ~ /^[TDBR]$/ { print $3 }'
done | sort -u >"$work/parts"
nm --defined-only "$module" | awk 'NF == 3 { print $3 }' | sort -u >"$work/module"
comm -12 "$work/parts" "$work/module" >"$work/copied"
if [ -s "$work/copied" ]; then
    echo "FAULT: the module carries its own copy of $(wc -l <"$work/copied") symbols of the core," \
        "the application or the translations, for example:" >&2
    head -5 "$work/copied" | c++filt | sed 's/^/    /' >&2
    fail=1
fi

# What the module's own libraries (Qt, the C++ runtime) do not give it: the host must.
ldd -r "$module" 2>&1 | sed -n 's/^undefined symbol: \([^[:space:]]*\).*/\1/p' | sort -u \
    >"$work/left"
[ -s "$work/left" ] || { echo "FAULT: the module leaves nothing to its host: it links the" \
    "core and the application itself" >&2; fail=1; }
for host in "${hosts[@]}"; do
    nm -D --defined-only "$host" | awk '{ print $3 }' | sort -u >"$work/exported"
    comm -23 "$work/left" "$work/exported" >"$work/missing"
    if [ -s "$work/missing" ]; then
        echo "FAULT: $(basename "$host") does not export $(wc -l <"$work/missing") symbols the" \
            "module needs, for example:" >&2
        head -5 "$work/missing" | c++filt | sed 's/^/    /' >&2
        fail=1
    fi
done
[ "$fail" -eq 0 ] || exit 1
echo "$(basename "$module"): no copy of its hosts' code; $(wc -l <"$work/left") symbols left to" \
    "each of ${#hosts[@]} hosts, all exported"
