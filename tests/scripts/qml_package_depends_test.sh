#!/usr/bin/env bash
# Guards the package's QML dependencies (scripts/qml-package-depends.py, which cpack runs): on
# small QML trees against the machine's own Qt modules it must name the package of every module
# imported, of what those modules import in turn, and of what Qt loads at run time for a module
# in use (the non-native file dialog's folder model); and refuse, naming the module, an import
# that is not installed and a module that no package holds.
# Usage: qml_package_depends_test.sh SCRIPT QMLIMPORTSCANNER QT_QML_DIR
set -euo pipefail
script="$1"
scanner="$2"
qt="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAULT: $*" >&2
    exit 1
}
# qml TREE IMPORT...: a window in TREE importing each IMPORT
qml() {
    local tree="$1"
    shift
    mkdir -p "$work/$tree"
    printf 'import %s\n' "$@" >"$work/$tree/Window.qml"
    echo 'Item {}' >>"$work/$tree/Window.qml"
}
# run TREE [OPTIONS...]: the script on TREE; sets status, out (stdout) and err (stderr)
run() {
    local tree="$1"
    shift
    status=0
    out="$("$script" --scanner "$scanner" --import-path "$qt" --qml "$work/$tree" "$@" \
        2>"$work/err")" || status=$?
    err="$(cat "$work/err")"
}
has() { # has PACKAGE: the last run named PACKAGE
    grep -qE "(^|, )$1(,|$)" <<<"$out" || fail "no $1 in: $out ($err)"
}

qml layouts QtQuick.Layouts
run layouts
[ "$status" -eq 0 ] || fail "layouts: status $status: $err"
has qml6-module-qtquick-layouts
has qml6-module-qtquick # what QtQuick.Layouts depends on

# Controls pulls in the templates and the style the windows set from C++ (--also); the windows'
# own module is no package's.
qml controls QtQuick.Controls Kivo.SettingsUi
run controls --also QtQuick.Controls.Fusion
[ "$status" -eq 0 ] || fail "controls: status $status: $err"
has qml6-module-qtquick-controls
has qml6-module-qtquick-templates
grep -q Kivo <<<"$out" && fail "the windows' own module was named: $out"

# The non-native file dialog is QML of QtQuick.Dialogs.quickimpl, which Qt loads from C++; it
# uses the folder model.
qml dialogs QtQuick.Dialogs
run dialogs
[ "$status" -eq 0 ] || fail "dialogs: status $status: $err"
has qml6-module-qtquick-dialogs
has qml6-module-qt-labs-folderlistmodel

qml missing QtQuick Kivo.Nowhere.Module No.Such.Module
run missing
[ "$status" -eq 1 ] || fail "missing: status $status, not 1"
grep -qF "No.Such.Module: imported by the windows but not installed here" <<<"$err" ||
    fail "missing: $err"
[ -z "$out" ] || fail "missing: a list was printed: $out"

# A module on the import path that no package installed (a local build of one).
mkdir -p "$work/local/Local/Thing"
printf 'module Local.Thing\n' >"$work/local/Local/Thing/qmldir"
qml unpackaged QtQuick Local.Thing
status=0
err="$("$script" --scanner "$scanner" --import-path "$qt" --import-path "$work/local" \
    --qml "$work/unpackaged" 2>&1 >/dev/null)" || status=$?
[ "$status" -eq 1 ] || fail "unpackaged: status $status, not 1"
grep -qF "Local.Thing: $work/local/Local/Thing/qmldir belongs to no installed package" <<<"$err" ||
    fail "unpackaged: $err"
echo "qml-package-depends: every case as expected"
