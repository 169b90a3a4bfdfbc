#!/usr/bin/env bash
# The package check CI runs on its fresh machine (root): builds the Debian package, lints it,
# installs it with apt, exercises the installed files only, purges it and checks that nothing
# of it is left behind; then checks that a --prefix install runs from its prefix alone.
# Needs the release build of scripts/test.sh (its render is the reference for the installed
# one). Prints "package: N passed, N failed" at the end; exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root="$(pwd)"

if [ "$(id -u)" -ne 0 ]; then
    echo "package-test: installs a package system-wide; run it as root (CI does)" >&2
    exit 1
fi

passed=0
failed=0
check() { # check NAME COMMAND...: runs the command, counts and reports the outcome
    local name="$1"
    shift
    if "$@"; then
        echo "package-test: ok   $name"
        passed=$((passed + 1))
    else
        echo "package-test: FAIL $name" >&2
        failed=$((failed + 1))
    fi
}

work="$(mktemp -d)"
cleanup() {
    if dpkg-query -W -f='${Status}' kivo 2>/dev/null | grep -q 'install ok installed'; then
        DEBIAN_FRONTEND=noninteractive apt-get purge -y -q kivo >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# Build the package.
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
cmake --preset package >"$work/configure.log"
cmake --build --preset package >"$work/build.log" || { cat "$work/build.log"; exit 1; }
(cd build/package && rm -f kivo_*.deb && cpack -G DEB >"$work/cpack.log") ||
    { cat "$work/cpack.log"; exit 1; }
deb="$(ls "$root"/build/package/kivo_*.deb)"
echo "package-test: built $(basename "$deb"): $(stat -c %s "$deb") bytes," \
     "installed size $(dpkg-deb -f "$deb" Installed-Size) KiB"

lintian_clean() {
    local out
    out="$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges' || true)"
    if echo "$out" | grep -qE '^[EW]: '; then
        echo "$out" >&2
        return 1
    fi
}
check "lintian reports no error or warning" lintian_clean

# Install it the way a user would.
start=$(date +%s.%N)
DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" >"$work/install.log" ||
    { cat "$work/install.log"; exit 1; }
echo "package-test: apt-get install took $(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }') s"
dpkg -L kivo | sort >"$work/files.txt"

check "kivo --version runs from /usr/bin" /usr/bin/kivo --version

# The update fetcher is a module the tray loads on its first fetch, so the tray itself must not
# link QtNetwork, and the installed module must bind to the installed kivo: preloaded into it
# with every symbol bound at once, a symbol kivo does not export ends the run.
fetch_module_loads() {
    local module out
    module="$(grep '/kivo/kivo-feed-fetch\.so$' "$work/files.txt" | head -1)"
    [ -n "$module" ] || { echo "kivo-feed-fetch.so is not in the package" >&2; return 1; }
    if ldd /usr/bin/kivo | grep -qi network; then
        echo "/usr/bin/kivo links QtNetwork" >&2
        return 1
    fi
    if ! out="$(LD_BIND_NOW=1 LD_PRELOAD="$module" /usr/bin/kivo --version 2>&1)" ||
        echo "$out" | grep -q 'ld\.so\|symbol lookup'; then
        echo "$out" >&2
        return 1
    fi
}
check "the installed update-fetch module loads into the installed kivo" fetch_module_loads

same_render() {
    /usr/bin/kivo replay /usr/share/kivo/demo.jsonl --render "$work/installed.wav" >/dev/null &&
        "$root/build/release/bin/kivo" replay "$root/resources/demo.jsonl" \
            --render "$work/tree.wav" >/dev/null &&
        cmp "$work/installed.wav" "$work/tree.wav"
}
check "the installed demo renders the build tree's bytes" same_render
check "desktop-file-validate accepts the desktop entry" \
    desktop-file-validate /usr/share/applications/io.kivo.Kivo.desktop
check "appstreamcli validates the metainfo" \
    appstreamcli validate --no-net /usr/share/metainfo/io.kivo.Kivo.metainfo.xml
check "the manual page renders" sh -c 'man -l /usr/share/man/man1/kivo.1.gz >/dev/null'
check "the D-Bus interface file is installed and well-formed" \
    python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' \
    /usr/share/dbus-1/interfaces/io.kivo.Kivo.xml

# The installed kivo as a user starts it on a desktop: a private display, session bus, tray
# host and sound server (the tray benchmarks' session), a fresh settings directory.
installed_tray() {
    (
        export KIVO_EXECUTABLE=/usr/bin/kivo
        # shellcheck source=../bench/tray-session.sh
        source "$root/bench/tray-session.sh"
        trap tray_cleanup EXIT
        tray_setup && tray_start_kivo && tray_wait_line "wav files found." 20 || exit 1
        local i items=""
        for i in $(seq 1 200); do
            items="$(dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher \
                /StatusNotifierWatcher org.freedesktop.DBus.Properties.Get \
                string:org.kde.StatusNotifierWatcher string:RegisteredStatusNotifierItems \
                2>/dev/null | grep -o 'string "[^"]*"' || true)"
            [ -n "$items" ] && break
            sleep 0.05
        done
        [ -n "$items" ] || { echo "no tray item registered" >&2; cat "$KIVO_LOG" >&2; exit 1; }
        echo "package-test: the installed kivo registered its tray item: $items"
        # The windows come from the installed module, which binds to the installed kivo's own
        # core and application: each must map, and the module must not be refused.
        local command title window
        for command in "OpenSettings:Kivo Settings" "OpenAbout:About Kivo"; do
            title="${command#*:}"
            dbus-send --session --type=method_call --dest=io.kivo.Kivo /io/kivo/Kivo \
                "io.kivo.Kivo.${command%%:*}"
            window=""
            for _ in $(seq 1 200); do
                window="$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -1 || true)"
                [ -n "$window" ] && break
                sleep 0.05
            done
            [ -n "$window" ] || { echo "the window \"$title\" did not map" >&2; cat "$KIVO_LOG" >&2; exit 1; }
        done
        if grep -q "windows unavailable" "$KIVO_LOG"; then
            cat "$KIVO_LOG" >&2
            exit 1
        fi
        echo "package-test: the installed kivo mapped its Settings and About windows"
    )
}
check "the installed kivo starts, registers its tray item and opens its windows" installed_tray

# The same with only the QML modules the package declares: the machine's Qt QML folder is
# replaced, in a mount namespace of its own, by one holding just the files of the qml6-module-*
# packages in Depends, as on a machine where apt installed nothing else.
qt_qml="$(dirname "$(dirname "$(dpkg -L qml6-module-qtquick | grep '/QtQuick/qmldir$' | head -1)")")"
declared_qml_only() {
    local tree="$work/declared-qml" package file
    rm -rf "$tree"
    mkdir -p "$tree"
    for package in $(dpkg-deb -f "$deb" Depends | tr ',' '\n' | awk '$1 ~ /^qml6-module-/ { print $1 }'); do
        while read -r file; do
            if [ -L "$file" ] || [ -f "$file" ]; then
                mkdir -p "$tree/$(dirname "${file#"$qt_qml"/}")"
                cp -a "$file" "$tree/${file#"$qt_qml"/}"
            fi
        done < <(dpkg -L "$package" | grep "^$qt_qml/")
    done
    echo "package-test: the declared modules hold $(find "$tree" -name qmldir | wc -l) qmldir files" \
         "of the machine's $(find "$qt_qml" -name qmldir | wc -l)"
    export root work qt_qml
    export -f installed_tray
    unshare --mount --propagation private bash -c \
        'mount --bind "$0" "$qt_qml" && installed_tray' "$tree"
}
check "the installed kivo opens its windows with only the QML modules the package declares" \
    declared_qml_only

# Purge, with a rule in place such as the access helper writes on a grant.
mkdir -p /etc/udev/rules.d
printf '# written by the access helper\n' >/etc/udev/rules.d/70-kivo-pointer.rules
DEBIAN_FRONTEND=noninteractive apt-get purge -y -q kivo >"$work/purge.log" ||
    { cat "$work/purge.log"; exit 1; }
nothing_left() {
    local left=0 path
    while read -r path; do
        if [ -f "$path" ] || [ -L "$path" ]; then
            echo "left behind: $path" >&2
            left=1
        elif [ -d "$path" ] && [ -z "$(ls -A "$path")" ] && case "$path" in
            /usr/share/kivo* | /usr/share/doc/kivo* | /usr/libexec/kivo*) true ;;
            *) false ;;
            esac; then
            echo "left behind: $path/" >&2
            left=1
        fi
    done <"$work/files.txt"
    return $left
}
check "purge leaves no file of the package" nothing_left
check "purge removes the helper's udev rule" test ! -e /etc/udev/rules.d/70-kivo-pointer.rules

# A relocated install runs from its prefix, with no build tree to fall back on.
prefix="$work/prefix"
cmake --install build/package --prefix "$prefix" >"$work/prefix-install.log"
relocated() {
    (cd "$work" && "$prefix/bin/kivo" replay "$prefix/share/kivo/demo.jsonl" \
        --render "$work/prefix.wav" >/dev/null) && cmp "$work/prefix.wav" "$work/tree.wav"
}
check "a --prefix install renders the demo from its own share/kivo" relocated

echo "package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
