#include "platform/linux/audio/SystemAudioOutput.h"

#include "platform/linux/audio/PipeWireOutput.h"
#include "platform/linux/audio/PulseAudioOutput.h"
#include "platform/linux/audio/SdlAudioOutput.h"

#include <pulse/pulseaudio.h>

#include <cstdlib>
#include <filesystem>

namespace kivo {

const char* toString(SystemOutputKind kind) {
    switch (kind) {
    case SystemOutputKind::pipewire:
        return "pipewire";
    case SystemOutputKind::pulse:
        return "pulse";
    case SystemOutputKind::sdl:
        return "sdl";
    }
    return "unknown";
}

bool pulseServerAnswers(int timeoutMs) {
    pa_mainloop* loop = pa_mainloop_new();
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "Kivo probe");
    bool ready = false;
    if (context != nullptr &&
        pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        const pa_usec_t deadline = pa_rtclock_now() + static_cast<pa_usec_t>(timeoutMs) * 1000;
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (state == PA_CONTEXT_READY) {
                ready = true;
                break;
            }
            if (!PA_CONTEXT_IS_GOOD(state) || pa_rtclock_now() >= deadline) {
                break;
            }
            // Blocks at most 10 ms per turn so the deadline holds.
            pa_mainloop_prepare(loop, 10'000);
            pa_mainloop_poll(loop);
            pa_mainloop_dispatch(loop);
        }
        pa_context_disconnect(context);
    }
    if (context != nullptr) {
        pa_context_unref(context);
    }
    pa_mainloop_free(loop);
    return ready;
}

namespace {

// Whether a PipeWire daemon could be listening: a remote named in the environment, or the
// default socket ("pipewire-0") in one of the folders the client library looks in. Asking the
// library itself (serverAnswers) loads and sets up its plugins, which stay in memory (about
// 0.7 MB of the tray's resident memory) even when no daemon answers.
bool pipeWireSocketMayExist() {
    if (std::getenv("PIPEWIRE_REMOTE") != nullptr) {
        return true;
    }
    for (const char* variable : {"PIPEWIRE_RUNTIME_DIR", "XDG_RUNTIME_DIR", "USERPROFILE"}) {
        const char* dir = std::getenv(variable);
        std::error_code error;
        if (dir != nullptr && *dir != '\0' &&
            std::filesystem::exists(std::filesystem::path(dir) / "pipewire-0", error)) {
            return true;
        }
    }
    return false;
}

} // namespace

std::unique_ptr<AudioOutput> makeSystemAudioOutput(int periodFrames, SystemOutputKind* chosen,
                                                   LogSink* log) {
    auto choose = [chosen](SystemOutputKind kind) {
        if (chosen != nullptr) {
            *chosen = kind;
        }
    };
    // PipeWire first: through its pulse server every sound would be ~15 ms later.
    if (pipeWireSocketMayExist() && PipeWireOutput::serverAnswers()) {
        choose(SystemOutputKind::pipewire);
        return std::make_unique<PipeWireOutput>(periodFrames, "Kivo", log);
    }
    if (!pulseServerAnswers()) {
        // No server we speak to directly; SDL may know another way (e.g. ALSA). If it finds
        // nothing either, stay with libpulse, which waits for a server to appear.
        auto sdl = std::make_unique<SdlAudioOutput>(periodFrames);
        if (sdl->probe()) {
            choose(SystemOutputKind::sdl);
            return sdl;
        }
    }
    choose(SystemOutputKind::pulse);
    // libpulse's server queues more than a period; the write at the press makes up for it.
    return std::make_unique<PulseAudioOutput>("Kivo", log);
}

} // namespace kivo
