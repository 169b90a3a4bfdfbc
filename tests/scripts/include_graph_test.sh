#!/usr/bin/env bash
# Guards the floor check CI relies on: on small trees laid out like src/ it must refuse a folder
# cycle inside the core, an include that runs up a floor (ports/ into settings/, core/ into
# app/), a forbidden one that runs down (settings_ui/ into platform/), and a folder with no
# floor, naming the offending line; and pass a tree whose arrows only look down. Usage: include_graph_test.sh SCRIPT
set -euo pipefail
script="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAULT: $*" >&2
    exit 1
}
# put TREE FILE INCLUDE...: writes FILE under TREE with one quoted include per INCLUDE
put() {
    local tree="$1" file="$2"
    shift 2
    mkdir -p "$(dirname "$work/$tree/$file")"
    : >"$work/$tree/$file"
    local include
    for include in "$@"; do
        echo "#include \"$include\"" >>"$work/$tree/$file"
    done
}
# expect TREE STATUS TEXT: the script on TREE exits with STATUS and says TEXT
expect() {
    local status=0 out
    out="$("$script" --quiet --root "$work/$1" 2>&1)" || status=$?
    [ "$status" -eq "$2" ] || fail "$1: exit status $status, not $2: $out"
    grep -qF -- "$3" <<<"$out" || fail "$1: no '$3' in: $out"
}

put clean kivo/main.cpp app/A.h core/model/Event.h
put clean app/A.h platform/linux/x/X.h core/ports/Port.h
put clean platform/linux/x/X.h core/pipeline/Pipeline.h
put clean core/pipeline/Pipeline.h core/feedback/F.h core/input/I.h
put clean core/feedback/F.h core/input/I.h core/ports/Port.h
put clean core/input/I.h core/model/Event.h core/util/U.h
put clean core/ports/Port.h core/model/Event.h
put clean core/model/Event.h core/util/U.h
put clean core/util/U.h
put clean settings_ui/W.cpp app/A.h core/model/Event.h
expect clean 0 "no cycle, no include runs up a floor or is forbidden"

put cycle core/feedback/F.h core/soundpack/S.h
put cycle core/soundpack/S.h core/input/I.h
put cycle core/input/I.h core/feedback/F.h
expect cycle 1 "these folders include each other: feedback, input, soundpack"
expect cycle 1 "core/input/I.h:1 includes \"core/feedback/F.h\""

put ports-up core/ports/Port.h core/settings/S.h
put ports-up core/settings/S.h
expect ports-up 1 "ports/ includes settings/, a floor above it"
expect ports-up 1 "core/ports/Port.h:1 includes \"core/settings/S.h\""

put core-up core/feedback/F.h app/A.h
put core-up app/A.h
expect core-up 1 "core/ includes app/, a floor above it"

put windows-platform settings_ui/W.cpp platform/linux/x/X.h
put windows-platform platform/linux/x/X.h
expect windows-platform 1 "settings_ui/ includes platform/, which it may not"
expect windows-platform 1 "settings_ui/W.cpp:1 includes \"platform/linux/x/X.h\""

put unknown core/gadgets/G.h core/util/U.h
put unknown core/util/U.h
expect unknown 1 "folder gadgets/ has no floor"
echo "include-graph: refuses cycles, upward and forbidden includes and unknown folders; passes a clean tree"
