#include "platform/linux/audio/SdlAudioOutput.h"

#include <SDL2/SDL.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <string_view>

namespace kivo {
namespace {

constexpr auto kWatchInterval = std::chrono::milliseconds(100);
constexpr auto kRetryInterval = std::chrono::milliseconds(500);
constexpr int kQuietChecksForLoss = 2; // no callback for 200 ms while running

} // namespace

SdlAudioOutput::SdlAudioOutput(int periodFrames) : periodFrames_(periodFrames) {}

SdlAudioOutput::~SdlAudioOutput() {
    close();
}

void SdlAudioOutput::attach(AudioRenderSource& source, EventHandler handler) {
    std::lock_guard guard(lock_);
    source_ = &source;
    handler_ = std::move(handler);
}

Result<void> SdlAudioOutput::start() {
    std::unique_lock guard(lock_);
    if (state_ == State::running) {
        return {};
    }
    if (state_ == State::retrying) {
        return fail("SDL audio: device unavailable, retrying");
    }
    if (!watchdog_.joinable()) {
        quit_ = false;
        watchdog_ = std::thread([this] { watch(); });
    }
    auto opened = openDevice();
    state_ = opened ? State::running : State::retrying;
    wake_.notify_all();
    return opened;
}

void SdlAudioOutput::pause() {
    std::lock_guard guard(lock_);
    closeDevice();
    if (state_ != State::closed) {
        state_ = State::paused;
    }
    wake_.notify_all();
}

void SdlAudioOutput::close() {
    {
        std::lock_guard guard(lock_);
        closeDevice();
        state_ = State::closed;
        quit_ = true;
        wake_.notify_all();
    }
    if (watchdog_.joinable()) {
        watchdog_.join();
    }
    std::lock_guard guard(lock_);
    if (sdlReady_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlReady_ = false;
    }
}

bool SdlAudioOutput::isRunning() const {
    std::lock_guard guard(lock_);
    return state_ == State::running;
}

AudioStreamFormat SdlAudioOutput::format() const {
    std::lock_guard guard(lock_);
    AudioStreamFormat f;
    f.periodFrames = obtainedPeriod_ > 0 ? obtainedPeriod_ : periodFrames_;
    if (device_ != 0) {
        // SDL converts to the device; it does not tell the device's own rate, so the
        // stream's rate is what the route line reports.
        f.deviceSampleRate = kEngineSampleRate;
        f.deviceChannels = kEngineChannels;
    }
    return f;
}

bool SdlAudioOutput::probe() {
    std::lock_guard guard(lock_);
    if (state_ != State::closed) {
        return true;
    }
    const bool ok = static_cast<bool>(openDevice());
    closeDevice();
    return ok;
}

std::string SdlAudioOutput::driverName() const {
    std::lock_guard guard(lock_);
    const char* name = sdlReady_ ? SDL_GetCurrentAudioDriver() : nullptr;
    return name != nullptr ? name : "";
}

Result<void> SdlAudioOutput::openDevice() {
    if (!sdlReady_) {
        // The hint has default priority, so SDL_AUDIODRIVER in the environment still wins.
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "pipewire,pulseaudio");
        // SDL would otherwise turn SIGINT/SIGTERM into quit events nobody reads.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            return fail(std::string("SDL audio: ") + SDL_GetError());
        }
        sdlReady_ = true;
    }
    for (int period : {periodFrames_, 2 * periodFrames_}) {
        SDL_AudioSpec want{};
        want.freq = kEngineSampleRate;
        want.format = AUDIO_F32SYS;
        want.channels = kEngineChannels;
        want.samples = static_cast<Uint16>(period);
        want.callback = &SdlAudioOutput::callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ != 0) {
            obtainedPeriod_ = have.samples;
            const char* driver = SDL_GetCurrentAudioDriver();
            silentDriver_ = driver != nullptr && std::string_view(driver) == "pipewire";
            callbacks_.store(0, std::memory_order_relaxed);
            SDL_PauseAudioDevice(device_, 0);
            return {};
        }
    }
    return fail(std::string("SDL audio: ") + SDL_GetError());
}

void SdlAudioOutput::closeDevice() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_); // waits for the callback to return
        device_ = 0;
    }
}

void SdlAudioOutput::callback(void* self, std::uint8_t* stream, int bytes) {
    auto* out = static_cast<SdlAudioOutput*>(self);
    out->callbacks_.fetch_add(1, std::memory_order_relaxed);
    auto* samples = reinterpret_cast<float*>(stream);
    const std::size_t frames = static_cast<std::size_t>(bytes) / (sizeof(float) * kEngineChannels);
    if (out->source_ != nullptr) {
        out->source_->render(samples, frames);
    } else {
        std::fill(samples, samples + frames * kEngineChannels, 0.0F);
    }
}

void SdlAudioOutput::watch() {
    pthread_setname_np(pthread_self(), "kivo.SdlWatch");
    std::unique_lock guard(lock_);
    std::uint64_t lastCount = 0;
    int quiet = 0;
    while (!quit_) {
        if (state_ == State::paused || state_ == State::closed) {
            wake_.wait(guard); // asleep, no timer, while nothing plays
            quiet = 0;
            lastCount = callbacks_.load(std::memory_order_relaxed);
            continue;
        }
        if (state_ == State::retrying) {
            wake_.wait_for(guard, kRetryInterval);
            if (state_ != State::retrying || quit_) {
                continue;
            }
            if (openDevice()) {
                state_ = State::running;
                quiet = 0;
                lastCount = 0;
                EventHandler handler = handler_;
                guard.unlock();
                if (handler) {
                    handler(AudioOutputEvent::deviceRestored);
                }
                guard.lock();
            }
            continue;
        }
        wake_.wait_for(guard, kWatchInterval);
        if (state_ != State::running || quit_) {
            continue;
        }
        const std::uint64_t count = callbacks_.load(std::memory_order_relaxed);
        quiet = count == lastCount ? quiet + 1 : 0;
        lastCount = count;
        const bool removed = SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED;
        // Only SDL's pipewire driver says nothing when the server goes: its callbacks just
        // stop. Elsewhere a stall is the server's own business (a pulse null sink finishing a
        // long idle block), and calling it a loss would reopen in a loop.
        const bool stalled = silentDriver_ && quiet >= kQuietChecksForLoss;
        if (removed || stalled) {
            closeDevice();
            state_ = State::retrying;
            EventHandler handler = handler_;
            guard.unlock();
            if (handler) {
                handler(AudioOutputEvent::deviceLost);
            }
            guard.lock();
        }
    }
}

} // namespace kivo
