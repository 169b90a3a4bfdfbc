#!/usr/bin/env bash
# Builds and runs the suites under the sanitizers. asan: everything (core, adapters, tools, the
# tray application) under AddressSanitizer + UndefinedBehaviorSanitizer, unit and integration
# suites; the asan preset adds float-cast-overflow, which GCC's "undefined" leaves out and
# which is how a number read from a trace or a pack could reach undefined behaviour. tsan: the
# core under ThreadSanitizer, unit suite (what CI runs: a full TSan build would take CI past its
# time budget). tsan-full: everything under ThreadSanitizer, unit and integration suites but
# what TSan cannot run (listed below with the reason).
# Usage: scripts/sanitizers.sh [asan|tsan|tsan-full]...  (default: asan tsan)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/install-deps.sh
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(asan tsan)
# Memory system libraries keep until exit is not ours (tests/sanitizers/lsan.supp); whole
# allocation stacks let those entries name the library function, not just the library.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}:fast_unwind_on_malloc=0"
export LSAN_OPTIONS="${LSAN_OPTIONS:-}:suppressions=$(pwd)/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}:suppressions=$(pwd)/tests/sanitizers/tsan.supp"
# What ThreadSanitizer cannot run, and why (everything else of the unit and integration suites
# runs under it):
# - the stand-in input devices: TSan's own interceptors for the file calls come before the
#   suite's device interposer, so libinput finds no device at all;
tsan_skip='^(EvdevToDetector|EvdevInputSourceTest)\.|^SessionTest\.InputSource'
# - clients of a sound server that fails or is absent (SDL, the demo and live replay through
#   libpulse): TSan reports races inside libpulse itself, which is not built with TSan and
#   whose atomics it cannot see (the PulseAudio and PipeWire output suites do run);
tsan_skip+='|^audio\.sdl_output$|^replay\.demo|^KivoCli\.LivePlayback'
# - Qt's widgets, D-Bus and network, and GLib under them: races reported inside those
#   uninstrumented libraries (QArrayData, the GLib wake-up pipe);
tsan_skip+='|^(StatusItemControllerTest|OnboardingWindowTest|TrayEndToEnd|XEmbedTrayTest)\.'
tsan_skip+='|^StatusIconArtwork\.Symbolic|^UpdateDialogsOnScreen\.|^UpdaterOverLoopback\.'
tsan_skip+='|^UnconfiguredUpdater\.TheSameRigConfigured|^Feeds/|^LogindSleepWatcher\.'
tsan_skip+='|^instance\.single_instance|^KivoCtl(Heard)?\.'
# - libX11 after its server was killed: TSan reports libX11's own display lock released by
#   another thread than took it;
tsan_skip+='|^XInput2SourceTest\.LosingTheServer'
# - the termination test's stand-in "previous handler" allocates inside the signal handler,
#   which TSan reports as a signal-unsafe call (a fault of the test's stand-in, not the code).
tsan_skip+='|^TerminationSignals\.'
for preset in "${presets[@]}"; do
    scripts/build.sh "$preset"
    if [ "$preset" = tsan-full ]; then
        ctest --preset tsan-full --parallel "$(nproc)" -E "$tsan_skip"
    else
        ctest --preset "$preset" --parallel "$(nproc)"
    fi
    if [ "$preset" = asan ]; then
        # Two tests run with every check but the leak check, because what leaks there does
        # so from stacks that end inside a system library, where no suppression can tell it
        # from ours: SDL's PulseAudio backend keeps the answers it asks for, and the tray
        # application's Qt Quick scene graph keeps its textures and images at exit.
        ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" \
            ctest --test-dir build/asan --output-on-failure \
            -R '^(audio\.sdl_output|instance\.single_instance_per_session)$'
    fi
done
