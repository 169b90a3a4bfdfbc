#!/usr/bin/env bash
# The Debian package on a machine that holds nothing but a minimal Debian 12 and what the
# package itself pulls in: a fresh root bootstrapped with mmdebstrap from this machine's apt
# sources, `apt-get install ./kivo_*.deb` in it (what that pulled in is recorded), then only the
# test harness (Xvfb, a session bus, PulseAudio with a null sink, a tray host). Inside the root,
# as an ordinary user: kivo --version, the demo render (compared with the build tree's bytes),
# the tray item registered, the Settings and About windows mapped, kivo ctl list, a pack import;
# then apt-get purge kivo must leave none of the package's files.
#
# Runs as root (bootstrapping and chroot need it) in a private mount and PID namespace: nothing
# is mounted on the machine, and every process started in the root ends with the run.
# Needs the release build (scripts/build.sh release): its render is the reference, and its
# tray host stands in for the panel. Builds the package itself (the "package" preset).
#
# The bootstrapped base root is kept in build/fresh-root/ and reused by later local runs with the
# same apt sources (its bootstrap time is printed); with CI=true it is bootstrapped afresh and not
# kept. KIVO_FRESH_ROOT_REFRESH=1 bootstraps anew locally.
#
# Prints "fresh-root: N passed, N failed"; exits non-zero when a step failed, naming it.
# KIVO_XFAIL='TEXT|TEXT' marks the steps whose names contain TEXT as known failures: printed as
# XFAIL and not counted; such a step that passes counts as a failure (XPASS).
set -euo pipefail

# ---------------------------------------------------------------------------------------------
# Inside the root (run by the part below as `bash /kivo-test/fresh-root-test.sh --inside`).
# ---------------------------------------------------------------------------------------------
if [ "${1:-}" = "--inside" ]; then
    t=/kivo-test
    user=kivo-user
    uid=1000
    export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 PATH=/usr/sbin:/usr/bin:/sbin:/bin
    passed=0
    failed=0

    check() { # check NAME COMMAND...; KIVO_XFAIL='TEXT|TEXT' marks known failures (XFAIL, not counted)
        local name="$1" status=0
        shift
        "$@" || status=$?
        if [ -n "${KIVO_XFAIL:-}" ] && [[ "$name" =~ $KIVO_XFAIL ]]; then
            if [ "$status" -ne 0 ]; then
                echo "fresh-root: XFAIL $name (a known fault; not counted)"
                return 0
            fi
            echo "fresh-root: XPASS $name (fixed: take it out of KIVO_XFAIL)"
            status=1
        fi
        if [ "$status" -eq 0 ]; then
            echo "fresh-root: ok   $name"
            passed=$((passed + 1))
        else
            echo "fresh-root: FAIL $name"
            failed=$((failed + 1))
        fi
    }
    installed_packages() { dpkg-query -W -f='${db:Status-Abbrev} ${Package} ${Installed-Size}\n' |
        awk '$1 == "ii" { print $2, $3 }' | sort; }

    # mmdebstrap leaves no package lists behind.
    apt-get update -q >"$t/update.log" 2>&1 || { cat "$t/update.log"; echo "fresh-root: apt-get update failed"; exit 1; }
    installed_packages >"$t/before.txt"
    # As a user installs it: apt's defaults, Recommends included.
    install_kivo() {
        apt-get install -y -q "$t"/kivo_*.deb >"$t/install.log" 2>&1 || { cat "$t/install.log"; return 1; }
    }
    start=$(date +%s.%N)
    check "apt-get install ./kivo_*.deb" install_kivo
    echo "fresh-root: apt-get install of the package took $(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }') s"
    installed_packages >"$t/after.txt"
    join -v 2 "$t/before.txt" "$t/after.txt" >"$t/pulled-in.txt"
    echo "fresh-root: the package pulled in $(($(wc -l <"$t/pulled-in.txt") - 1)) packages besides itself," \
         "$(awk '{ s += $2 } END { printf "%.0f", s / 1024 }' "$t/pulled-in.txt") MiB installed" \
         "(list: build/fresh-root/pulled-in.txt)"
    dpkg -L kivo 2>/dev/null | sort >"$t/files.txt" || true
    command -v kivo >/dev/null || {
        echo "fresh-root: FAIL the package is not installed; nothing else can run"
        echo "fresh-root-inside: $passed passed, $((failed + 1)) failed"
        exit 1
    }

    # Only the harness from here on, without its recommendations.
    apt-get install -y -q --no-install-recommends xvfb xkb-data x11-xkb-utils x11-utils \
        dbus-daemon dbus-bin pulseaudio pulseaudio-utils >"$t/harness.log" 2>&1 ||
        { cat "$t/harness.log"; echo "fresh-root: cannot install the harness"; exit 1; }

    useradd --create-home --uid "$uid" --shell /bin/bash "$user"
    home="/home/$user"
    runtime="/run/user/$uid"
    install -d -m 700 -o "$uid" -g "$uid" "$runtime"
    chown -R "$uid:$uid" "$t"
    # Everything the user runs: their own environment, nothing of the host's. user_command sets
    # USER_COMMAND to the command line (started as "${USER_COMMAND[@]}" &, $! is the process).
    user_command() {
        USER_COMMAND=(setpriv --reuid="$uid" --regid="$uid" --init-groups -- env -i HOME="$home"
            USER="$user" LOGNAME="$user" PATH=/usr/bin:/bin LANG=C.UTF-8 XDG_RUNTIME_DIR="$runtime"
            DISPLAY="${DISPLAY:-}" DBUS_SESSION_BUS_ADDRESS="${DBUS_SESSION_BUS_ADDRESS:-}"
            PULSE_SERVER="${PULSE_SERVER:-}" "$@")
    }
    as_user() {
        user_command "$@"
        "${USER_COMMAND[@]}"
    }

    check "kivo --version" as_user kivo --version
    check "kivo replay renders the demo" as_user kivo replay /usr/share/kivo/demo.jsonl \
        --render "$t/installed.wav"

    # The desktop: a display, a session bus with a tray host, a sound server with a null sink.
    # No abstract socket: the display stays inside this root's own /tmp.
    as_user Xvfb :7 -nolisten tcp -nolisten local -noreset -screen 0 1280x800x24 >"$t/xvfb.log" 2>&1 &
    export DISPLAY=:7
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/bus"
    as_user dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" \
        >"$t/dbus.log" 2>&1 &
    cat >"$t/server.pa" <<PA
load-module module-native-protocol-unix socket=$runtime/pulse-native auth-anonymous=1
load-module module-null-sink sink_name=kivo_null rate=48000 channels=2
set-default-sink kivo_null
PA
    export PULSE_SERVER="unix:$runtime/pulse-native"
    as_user pulseaudio -n -F "$t/server.pa" --daemonize=no --exit-idle-time=-1 \
        --use-pid-file=no --log-target=stderr >"$t/pulse.log" 2>&1 &
    for _ in $(seq 1 200); do
        [ -S "$runtime/bus" ] && [ -S /tmp/.X11-unix/X7 ] && as_user pactl info >/dev/null 2>&1 && break
        sleep 0.05
    done
    as_user "$t/kivo_tray_host" >"$t/host.out" 2>"$t/host.err" &
    for _ in $(seq 1 200); do grep -q ready "$t/host.out" 2>/dev/null && break; sleep 0.05; done

    user_command kivo
    "${USER_COMMAND[@]}" >"$t/kivo.out" 2>"$t/kivo.log" &
    kivo_pid=$!
    registered_item() {
        local items=""
        for _ in $(seq 1 400); do
            items="$(as_user dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher \
                /StatusNotifierWatcher org.freedesktop.DBus.Properties.Get \
                string:org.kde.StatusNotifierWatcher string:RegisteredStatusNotifierItems \
                2>/dev/null | grep -o 'string "[^"]*"' || true)"
            [ -n "$items" ] && { echo "fresh-root: registered: $items"; return 0; }
            kill -0 "$kivo_pid" 2>/dev/null || break
            sleep 0.05
        done
        sed 's/^/kivo> /' "$t/kivo.log"
        return 1
    }
    check "the tray app registers its status item" registered_item

    # A window titled TITLE is mapped and viewable within 10 s of `kivo ctl COMMAND`, and it is
    # the window itself, not the message titled like it that says why it cannot be shown;
    # otherwise what kivo logged since the command says why.
    window_maps() { # window_maps COMMAND TITLE
        local lines id
        lines=$(wc -l <"$t/kivo.log")
        as_user kivo ctl "$1" || return 1
        for _ in $(seq 1 200); do
            if tail -n +"$((lines + 1))" "$t/kivo.log" | grep -q 'could not be loaded'; then
                echo "fresh-root: \"$2\" shows why it cannot be shown instead; kivo logged:"
                tail -n +"$((lines + 1))" "$t/kivo.log" | sed 's/^/kivo> /'
                return 1
            fi
            for id in $(as_user xwininfo -root -tree | awk -v title="\"$2\":" \
                'index($0, title) { print $1 }'); do
                if as_user xwininfo -id "$id" | grep 'Map State: IsViewable' >/dev/null; then
                    echo "fresh-root: \"$2\" mapped: $(as_user xwininfo -id "$id" |
                        awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')"
                    return 0
                fi
            done
            sleep 0.05
        done
        echo "fresh-root: no window \"$2\" mapped within 10 s; kivo logged:"
        tail -n +"$((lines + 1))" "$t/kivo.log" | sed 's/^/kivo> /'
        return 1
    }
    check "Settings opens (its window maps)" window_maps open-settings "Kivo Settings"
    check "About opens (its window maps)" window_maps open-about "About Kivo"

    ctl_list() {
        as_user kivo ctl list >"$t/list.txt" || return 1
        echo "fresh-root: kivo ctl list printed $(wc -l <"$t/list.txt") settings"
        grep -q '^volume ' "$t/list.txt" && grep -q '^typingPack' "$t/list.txt"
    }
    check "kivo ctl list" ctl_list

    pack_import() {
        as_user kivo pack import "$t/pack" || return 1
        as_user kivo pack list | grep 'fresh-root-fixture' >/dev/null
    }
    check "kivo pack import of a small pack" pack_import

    # The purge as an administrator does it, with the user's Kivo stopped first.
    kill "$kivo_pid" 2>/dev/null || true
    wait "$kivo_pid" 2>/dev/null || true
    purge_leaves_nothing() {
        apt-get purge -y -q kivo >"$t/purge.log" 2>&1 || { cat "$t/purge.log"; return 1; }
        local left=0 path
        while read -r path; do
            if [ -f "$path" ] || [ -L "$path" ]; then
                echo "fresh-root: left behind: $path"
                left=1
            elif [ -d "$path" ] && case "$path" in
                /usr/share/kivo* | /usr/share/doc/kivo* | /usr/libexec/kivo*) true ;;
                *) false ;; esac; then
                echo "fresh-root: left behind: $path/"
                left=1
            fi
        done <"$t/files.txt"
        [ ! -e /etc/udev/rules.d/70-kivo-pointer.rules ] || { echo "fresh-root: left behind the pointer rule"; left=1; }
        return $left
    }
    check "apt-get purge kivo leaves none of the package's files" purge_leaves_nothing
    # The user's own files stay, as with every package: the autostart entry Kivo wrote at its
    # first start names its program in TryExec, so a login skips it once the program is gone.
    autostart="$home/.config/autostart/io.kivo.Kivo.desktop"
    entry_skipped_after_purge() {
        [ -f "$autostart" ] || { echo "fresh-root: no autostart entry at $autostart"; return 1; }
        grep -qx 'TryExec=/usr/bin/kivo' "$autostart" && [ ! -e /usr/bin/kivo ] || {
            sed 's/^/entry> /' "$autostart"
            return 1
        }
    }
    check "the autostart entry left after the purge names the purged program in TryExec" \
        entry_skipped_after_purge

    echo "fresh-root-inside: $passed passed, $failed failed"
    exit 0
fi

# ---------------------------------------------------------------------------------------------
# On the machine.
# ---------------------------------------------------------------------------------------------
cd "$(dirname "${BASH_SOURCE[0]}")/.."
repo="$(pwd)"
if [ "$(id -u)" -ne 0 ]; then
    echo "fresh-root: bootstraps a root and chroots into it; run it as root (CI does)" >&2
    exit 1
fi
for tool in mmdebstrap unshare chroot; do
    command -v "$tool" >/dev/null || { echo "fresh-root: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done
tree_kivo="$repo/build/release/bin/kivo"
tray_host="$(find "$repo/build/release/tests" -name kivo_tray_host -type f -perm -u+x 2>/dev/null | head -1)"
if [ ! -x "$tree_kivo" ] || [ -z "$tray_host" ]; then
    echo "fresh-root: needs the release build (scripts/build.sh release)" >&2
    exit 1
fi

passed=0
failed=0
failed_steps=()
check() { # check NAME COMMAND...; KIVO_XFAIL='TEXT|TEXT' marks known failures (XFAIL, not counted)
    local name="$1" status=0
    shift
    "$@" || status=$?
    if [ -n "${KIVO_XFAIL:-}" ] && [[ "$name" =~ $KIVO_XFAIL ]]; then
        if [ "$status" -ne 0 ]; then
            echo "fresh-root: XFAIL $name (a known fault; not counted)"
            return 0
        fi
        echo "fresh-root: XPASS $name (fixed: take it out of KIVO_XFAIL)"
        status=1
    fi
    if [ "$status" -eq 0 ]; then
        echo "fresh-root: ok   $name"
        passed=$((passed + 1))
    else
        echo "fresh-root: FAIL $name"
        failed=$((failed + 1))
        failed_steps+=("$name")
    fi
}

work="$(mktemp -d "${TMPDIR:-/tmp}/kivo-fresh-root.XXXXXX")"
trap 'rm -rf "$work"' EXIT
out="$repo/build/fresh-root"
mkdir -p "$out"

# The base root: minbase from the machine's active apt sources (one-line and deb822 files).
sources=()
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -s "$file" ] && grep -qE '^[[:space:]]*(deb |Types:)' "$file" && sources+=("$file")
done
[ ${#sources[@]} -gt 0 ] || { echo "fresh-root: no apt source configured in /etc/apt" >&2; exit 1; }
key="$( (echo "minbase bookworm"; cat "${sources[@]}") | sha256sum | cut -c1-12)"
base="$out/base-$key.tar"
if [ "${CI:-}" = true ]; then
    base="$work/base.tar"
fi
if [ -s "$base" ] && [ "${KIVO_FRESH_ROOT_REFRESH:-0}" != 1 ]; then
    echo "fresh-root: reusing the cached base root $(basename "$base") (bootstrapped in $(cat "$base.time") s)"
else
    start=$(date +%s.%N)
    if ! mmdebstrap --variant=minbase --format=tar --quiet bookworm "$base.part" "${sources[@]}" >"$work/mmdebstrap.log" 2>&1; then
        cat "$work/mmdebstrap.log" >&2
        echo "fresh-root: FAIL bootstrapping the base root"
        echo "fresh-root: $passed passed, 1 failed"
        exit 1
    fi
    mv "$base.part" "$base"
    awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f\n", b - a }' >"$base.time"
    echo "fresh-root: bootstrapped the base root in $(cat "$base.time") s ($(du -m "$base" | cut -f1) MiB)"
fi

# The package, built as the package check builds it.
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
if ! { cmake --preset package >"$work/configure.log" && cmake --build --preset package >"$work/build.log" &&
       (cd build/package && rm -f kivo_*.deb && cpack -G DEB >"$work/cpack.log"); }; then
    cat "$work"/configure.log "$work"/build.log "$work"/cpack.log 2>/dev/null | tail -40 >&2
    echo "fresh-root: FAIL building the package"
    echo "fresh-root: $passed passed, 1 failed"
    exit 1
fi
deb="$(ls "$repo"/build/package/kivo_*.deb)"
echo "fresh-root: $(basename "$deb"), Depends: $(dpkg-deb -f "$deb" Depends)"

root="$work/root"
mkdir "$root"
tar -C "$root" --numeric-owner -xpf "$base"
mkdir -p "$root/kivo-test/pack"
cp "$deb" "$root/kivo-test/"
cp "${BASH_SOURCE[0]}" "$root/kivo-test/fresh-root-test.sh"
cp "$tray_host" "$root/kivo-test/kivo_tray_host"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
# A small pack: one key sound from the bundled ones for every key.
cp "$repo/resources/Sounds/key_minimal_1.wav" "$root/kivo-test/pack/key.wav"
printf '{"id": "fresh-root-fixture", "name": "Fresh root fixture", "key_define_type": "multi", "sound": "key.wav", "defines": {"30": "key.wav"}}\n' \
    >"$root/kivo-test/pack/config.json"

# The root gets its own /proc, the machine's /dev and a read-only /sys, in a mount namespace
# of its own; the PID namespace ends whatever the test left running.
start=$(date +%s.%N)
set +e
unshare --mount --pid --fork --propagation private bash -euc '
    root="$1"
    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    mount --rbind -o ro /sys "$root/sys" 2>/dev/null || mount -t sysfs -o ro sysfs "$root/sys"
    mount -t tmpfs -o mode=755 tmpfs "$root/run"
    mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
    exec chroot "$root" /bin/bash /kivo-test/fresh-root-test.sh --inside
' fresh-root "$root" 2>&1 | tee "$work/inside.log"
set -e
echo "fresh-root: the checks inside the root took $(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.0f", b - a }') s"
cp "$root/kivo-test/pulled-in.txt" "$out/pulled-in.txt" 2>/dev/null || true
cp "$root/kivo-test/kivo.log" "$out/kivo.log" 2>/dev/null || true

summary="$(grep -E '^fresh-root-inside: [0-9]+ passed, [0-9]+ failed$' "$work/inside.log" || true)"
if [ -z "$summary" ]; then
    echo "fresh-root: FAIL the checks inside the root did not finish"
    failed=$((failed + 1))
    failed_steps+=("the checks inside the root")
else
    passed=$((passed + $(echo "$summary" | awk '{ print $2 }')))
    failed=$((failed + $(echo "$summary" | awk '{ print $4 }')))
    while read -r step; do failed_steps+=("$step"); done < <(sed -n 's/^fresh-root: FAIL //p' "$work/inside.log")
fi

same_render() {
    "$tree_kivo" replay "$repo/resources/demo.jsonl" --render "$work/tree.wav" >/dev/null 2>&1 &&
        cmp "$root/kivo-test/installed.wav" "$work/tree.wav"
}
check "the installed demo render equals the build tree's bytes" same_render

if [ "$failed" -ne 0 ]; then
    printf 'fresh-root: failed step: %s\n' "${failed_steps[@]}" | sort -u >&2
fi
echo "fresh-root: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
