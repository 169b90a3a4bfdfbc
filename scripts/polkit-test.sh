#!/usr/bin/env bash
# The input grant through real polkit: a system bus and polkitd started for the test, the
# package's files (its polkit policy, its helper at the path the policy names, its kivo) and a
# non-root desktop user, all inside a private mount and PID namespace: /usr and /etc are overlays
# whose changes vanish with the run, so the machine's real /etc is never written. udev does not
# run here, so a stand-in udevadm records what the helper asks of it.
#
# The user's Kivo runs on a headless Wayland session (tests/integration/desktop/
# wayland-session.sh), where no input device is readable, so its welcome window asks for the
# grant; "Grant Access…" is pressed and the window read through AT-SPI, as a screen reader would.
#   (a) a rule allows io.kivo.Kivo.input-access.pointer for the user: pkexec runs the helper as
#       root, the udev rule is written and applied, Kivo logs the grant;
#   (b) no rule decides and no authentication agent runs: polkit wants an administrator's
#       password (a rule returns AUTH_ADMIN_KEEP, which the policy gives an active local
#       session; this test has no logind session) and nobody can ask: the window says so;
#   (c) a rule denies: pkexec refuses, the window says the user is not allowed;
#   (d) the system bus and polkitd are gone: the window says polkit could not be reached.
# Each case also runs pkexec itself as the user. The machine has no input device and runs no
# udev, so the user's kivo is given a stand-in mouse (tests/integration/desktop/
# readable_pointer.cpp) that turns readable once the grant's rule is in place, as udev's uaccess
# tag would make a real one. Run as root; needs the release build (the stand-in) and builds the
# package ("package" preset).
# Prints "polkit: N passed, N failed"; exits non-zero when a step failed, naming it.
# KIVO_XFAIL='TEXT|TEXT' marks the steps whose names contain TEXT as known failures: printed as
# XFAIL and not counted; such a step that passes counts as a failure (XPASS).
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
user=kivo-desktop
uid=4242
action=io.kivo.Kivo.input-access.pointer
helper=/usr/libexec/kivo/kivo-input-access

# ---------------------------------------------------------------------------------------------
# Inside the namespace (run by the part below).
# ---------------------------------------------------------------------------------------------
if [ "${1:-}" = "--inside" ]; then
    work="$2"
    deb="$3"
    preload="$4"
    passed=0
    failed=0
    check() { # check NAME COMMAND...; KIVO_XFAIL='TEXT|TEXT' marks known failures (XFAIL, not counted)
        local name="$1" status=0
        shift
        "$@" || status=$?
        if [ -n "${KIVO_XFAIL:-}" ] && [[ "$name" =~ $KIVO_XFAIL ]]; then
            if [ "$status" -ne 0 ]; then
                echo "polkit: XFAIL $name (a known fault; not counted)"
                return 0
            fi
            echo "polkit: XPASS $name (fixed: take it out of KIVO_XFAIL)"
            status=1
        fi
        if [ "$status" -eq 0 ]; then
            echo "polkit: ok   $name"
            passed=$((passed + 1))
        else
            echo "polkit: FAIL $name"
            failed=$((failed + 1))
        fi
    }
    for dir in usr etc; do
        mkdir -p "$work/$dir-upper" "$work/$dir-work"
        mount -t overlay overlay -o "lowerdir=/$dir,upperdir=$work/$dir-upper,workdir=$work/$dir-work" "/$dir"
    done
    mount -t tmpfs -o mode=755 tmpfs /run/dbus 2>/dev/null || { mkdir -p /run/dbus && mount -t tmpfs -o mode=755 tmpfs /run/dbus; }

    # The package's files where it installs them (no dpkg database: the namespace's /usr only).
    dpkg-deb -x "$deb" "$work/package"
    cp -a "$work/package/usr/." /usr/
    cat >/usr/bin/udevadm <<UDEVADM
#!/bin/sh
echo "\$*" >>"$work/udevadm.log"
UDEVADM
    chmod 755 /usr/bin/udevadm
    mkdir -p /etc/udev/rules.d /etc/polkit-1/rules.d
    rm -f /etc/polkit-1/rules.d/*kivo*
    useradd --no-create-home --home-dir "$work/home" --uid "$uid" --user-group --shell /bin/bash "$user"

    dbus-daemon --system --nofork --nopidfile >"$work/system-bus.log" 2>&1 &
    system_bus_pid=$!
    for _ in $(seq 1 200); do [ -S /run/dbus/system_bus_socket ] && break; sleep 0.025; done
    /usr/lib/polkit-1/polkitd --no-debug >"$work/polkitd.log" 2>&1 &
    polkitd_pid=$!
    polkit_up() {
        dbus-send --system --print-reply --dest=org.freedesktop.PolicyKit1 \
            /org/freedesktop/PolicyKit1/Authority org.freedesktop.DBus.Properties.Get \
            string:org.freedesktop.PolicyKit1.Authority string:BackendName >/dev/null 2>&1
    }
    for _ in $(seq 1 200); do polkit_up && break; sleep 0.05; done
    check "polkitd answers on the test's system bus" polkit_up
    known_action() { pkaction --action-id "$action" >/dev/null 2>&1; }
    check "polkit knows the installed action $action" known_action

    WL_SESSION_UID="$uid"
    WL_SESSION_GID="$(id -g "$uid")"
    # shellcheck source=../tests/integration/desktop/wayland-session.sh
    source "$repo/tests/integration/desktop/wayland-session.sh"
    wl_session_setup
    wl_session_start || { echo "polkit: the user's Wayland session did not start"; exit 1; }

    set_rule() { # set_rule RESULT|none
        rm -f /etc/polkit-1/rules.d/50-kivo-test.rules
        if [ "$1" != none ]; then
            cat >/etc/polkit-1/rules.d/50-kivo-test.rules <<RULE
polkit.addRule(function(action, subject) {
    if (action.id == "$action" && subject.user == "$user") {
        return polkit.Result.$1;
    }
});
RULE
        fi
        # polkitd reloads its rules when the folder changes.
        local lines
        lines=$(wc -l <"$work/polkitd.log")
        for _ in $(seq 1 40); do
            [ "$(wc -l <"$work/polkitd.log")" -gt "$lines" ] && break
            sleep 0.05
        done
        sleep 0.2
        rm -f /etc/udev/rules.d/70-kivo-pointer.rules "$work/udevadm.log"
    }
    pkexec_as_user() { # pkexec_as_user EXPECTED_STATUS: pkexec run by the user, no terminal
        local status=0
        wl_as_user pkexec "$helper" pointer </dev/null >"$work/pkexec.out" 2>"$work/pkexec.err" || status=$?
        echo "polkit: pkexec as $user exited $status: $(cat "$work/pkexec.err" "$work/pkexec.out" | tr '\n' ' ' | cut -c1-200)"
        [ "$status" -eq "$1" ]
    }
    kivo_pid=""
    # Starts the user's Kivo with fresh settings, presses "Grant Access…" in its welcome window,
    # and waits for the request's outcome line; the window's texts go to $work/window.txt.
    grant_from_window() {
        rm -rf "$WL_SESSION_DIR/home/.config"
        WL_EXTRA_ENV=(LD_PRELOAD="$preload")
        wl_user_command /usr/bin/kivo
        WL_EXTRA_ENV=()
        "${WL_COMMAND[@]}" >"$work/kivo.out" 2>"$work/kivo.log" &
        kivo_pid=$!
        wl_wait_view io.kivo.Kivo "Welcome to Kivo" 15 || { echo "polkit: no welcome window; sway shows:"; wl_views; tr -d "\000" <"$work/kivo.log"; return 1; }
        local pressed=no
        for _ in $(seq 1 100); do
            if wl_press "Welcome to Kivo" "Grant Access…" 2>/dev/null; then pressed=yes; break; fi
            sleep 0.1
        done
        [ "$pressed" = yes ] || { echo "polkit: no Grant Access… button to press"; return 1; }
        for _ in $(seq 1 300); do
            grep -aq 'Input access request (pointer): ' "$work/kivo.log" && break
            sleep 0.05
        done
        echo "polkit: kivo logged: $(grep -a 'Input access request (pointer): ' "$work/kivo.log" | tail -1 | tr -d '\000')"
        sleep 0.5 # the window's answer, if any
        wl_texts "Welcome to Kivo" >"$work/window.txt" 2>/dev/null || true
    }
    stop_kivo() {
        if [ -n "$kivo_pid" ]; then kill "$kivo_pid" 2>/dev/null || true; wait "$kivo_pid" 2>/dev/null || true; fi
        kivo_pid=""
    }
    window_says() { # window_says REGEX: a text of the welcome window matches, case-insensitive
        if grep -qiE "$1" "$work/window.txt"; then
            echo "polkit: the window says: $(grep -iE "$1" "$work/window.txt" | head -1 | cut -c1-160)"
            return 0
        fi
        echo "polkit: the window says nothing matching /$1/; its texts:"
        sed 's/^/polkit>   /' "$work/window.txt" | cut -c1-160
        return 1
    }

    # (a) An allowing rule.
    set_rule YES
    check "(a) allowing rule: pkexec as the user runs the helper (exit 0)" pkexec_as_user 0
    rm -f /etc/udev/rules.d/70-kivo-pointer.rules "$work/udevadm.log"
    grant_from_window || true
    rule_written() {
        cmp -s /etc/udev/rules.d/70-kivo-pointer.rules "$repo/resources/udev/70-kivo-pointer.rules" &&
            grep -q 'control --reload' "$work/udevadm.log" && grep -q 'trigger' "$work/udevadm.log" &&
            grep -aq 'Input access request (pointer): granted' "$work/kivo.log"
    }
    check "(a) allowing rule: Grant Access… writes the udev rule, applies it and logs the grant" rule_written
    window_closes() {
        for _ in $(seq 1 100); do
            if ! wl_views | grep -xF "io.kivo.Kivo	Welcome to Kivo" >/dev/null; then
                echo "polkit: the welcome window closed; kivo logged: $(grep -a 'Input listener started' "$work/kivo.log" | tr -d '\000')"
                return 0
            fi
            sleep 0.05
        done
        echo "polkit: the welcome window is still open 5 s after the grant"
        return 1
    }
    check "(a) allowing rule: the welcome window closes at the next check" window_closes
    stop_kivo

    # (b) Authentication needed, and no agent to ask for it.
    set_rule AUTH_ADMIN_KEEP
    check "(b) no agent: pkexec as the user is refused (exit 127)" pkexec_as_user 127
    grant_from_window || true
    check "(b) no agent: the window says no authentication agent could ask" window_says 'agent'
    stop_kivo

    # (c) A denying rule.
    set_rule NO
    check "(c) denying rule: pkexec as the user is refused (exit 127)" pkexec_as_user 127
    grant_from_window || true
    check "(c) denying rule: the window says the user is not allowed" window_says 'not allowed'
    stop_kivo

    # (d) polkit out of reach: no system bus, no polkitd.
    kill "$polkitd_pid" "$system_bus_pid" 2>/dev/null || true
    wait "$polkitd_pid" "$system_bus_pid" 2>/dev/null || true
    rm -f /run/dbus/system_bus_socket
    check "(d) no polkit: pkexec as the user is refused (exit 127)" pkexec_as_user 127
    grant_from_window || true
    check "(d) no polkit: the window says polkit could not be reached" window_says 'could not reach polkit'
    stop_kivo

    wl_session_cleanup
    echo "polkit-inside: $passed passed, $failed failed"
    exit 0
fi

# ---------------------------------------------------------------------------------------------
# On the machine.
# ---------------------------------------------------------------------------------------------
cd "$repo"
if [ "$(id -u)" -ne 0 ]; then
    echo "polkit: starts a system bus and polkitd in a private namespace; run it as root (CI does)" >&2
    exit 1
fi
for tool in /usr/lib/polkit-1/polkitd pkexec pkaction sway; do
    command -v "$tool" >/dev/null || [ -x "$tool" ] || { echo "polkit: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done
work="$(mktemp -d "${TMPDIR:-/tmp}/kivo-polkit.XXXXXX")"
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT

export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
if ! { cmake --preset package >"$work/configure.log" && cmake --build --preset package >"$work/build.log" &&
       (cd build/package && rm -f kivo_*.deb && cpack -G DEB >"$work/cpack.log"); }; then
    cat "$work"/configure.log "$work"/build.log "$work"/cpack.log 2>/dev/null | tail -40 >&2
    echo "polkit: FAIL building the package"
    echo "polkit: 0 passed, 1 failed"
    exit 1
fi
deb="$(ls "$repo"/build/package/kivo_*.deb)"
preload="$repo/build/release/tests/integration/desktop/libkivo_readable_pointer.so"
[ -f "$preload" ] || { echo "polkit: needs the release build (scripts/build.sh release)" >&2; exit 1; }

set +e
# The checks must not be the namespace's PID 1: pkexec refuses a caller whose parent is init.
unshare --mount --pid --fork --mount-proc --propagation private \
    sh -c 'bash "$0" --inside "$1" "$2" "$3" & wait $!' "$repo/scripts/polkit-test.sh" "$work" "$deb" "$preload" 2>&1 |
    tee "$work/inside.log"
set -e
summary="$(grep -E '^polkit-inside: [0-9]+ passed, [0-9]+ failed$' "$work/inside.log" || true)"
if [ -z "$summary" ]; then
    echo "polkit: FAIL the checks in the namespace did not finish"
    echo "polkit: 0 passed, 1 failed"
    exit 1
fi
passed="$(echo "$summary" | awk '{ print $2 }')"
failed="$(echo "$summary" | awk '{ print $4 }')"
if [ "$failed" -ne 0 ]; then
    sed -n 's/^polkit: FAIL /polkit: failed step: /p' "$work/inside.log" >&2
fi
echo "polkit: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
