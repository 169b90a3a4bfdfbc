#include "platform/linux/audio/SystemAudioOutput.h"

#include "platform/linux/audio/PipeWireOutput.h"
#include "platform/linux/audio/PulseAudioOutput.h"
#include "platform/linux/audio/SdlAudioOutput.h"

#include <pulse/pulseaudio.h>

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

std::unique_ptr<AudioOutput> makeSystemAudioOutput(int periodFrames, SystemOutputKind* chosen,
                                                   LogSink* log) {
    auto choose = [chosen](SystemOutputKind kind) {
        if (chosen != nullptr) {
            *chosen = kind;
        }
    };
    // PipeWire first: through its pulse server every sound would be ~15 ms later.
    if (PipeWireOutput::serverAnswers()) {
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
