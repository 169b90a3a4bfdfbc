// Measures the whole road of a key press as a user meets it: an XTest press on a private Xvfb,
// the X11 source and the detector's input thread, the interaction controller, the sample player
// and the libpulse output, to the key sound's onset in the null sink's monitor. Run by
// bench/input-sound-latency.sh inside a private PulseAudio, and by bench/tray-latency.sh against
// the running tray application (--display); it sleeps between presses, being a measurement and
// not a test. Prints the median (p50), p90, p99 and the largest. With --pipewire-monitor the
// onsets are timed on a native PipeWire capture of the default sink instead of a pulse record
// stream: at the start of the graph cycle that carries the sample, plus its place in that cycle
// (the moment the null sink consumes it; no device buffer counted).
#include "XTestInjector.h"
#include "XvfbServer.h"
#include "core/audio/player/BackgroundTimerQueue.h"
#include "core/input/GlobalInputDetector.h"
#include "core/pipeline/FeedbackPipeline.h"
#include "core/pipeline/ReplayContactFrameSource.h"
#include "core/pipeline/TimedTaskQueue.h"
#include "platform/linux/audio/SystemAudioOutput.h"
#include "platform/linux/system/MonotonicClock.h"
#include "platform/linux/x11/XInput2Source.h"

#include <pipewire/pipewire.h>
#include <pulse/simple.h>
#include <spa/param/audio/format-utils.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace kivo {
namespace {

constexpr int kRate = 48000;
constexpr std::size_t kChunk = 64;         // frames per monitor read
constexpr float kLoud = 0.01F;             // a key sound's first samples exceed this
constexpr std::size_t kQuietFrames = 9600; // 0.2 s of quiet before an onset counts

class ErrLog final : public LogSink {
public:
    void writeLine(std::string_view line) override { std::cerr << line << '\n'; }
};

class NoHaptics final : public HapticPerformer {
public:
    void perform(HapticPattern) override {}
};

// Reads the default sink's monitor on its own thread and stamps each onset with the monotonic
// time its sample left the server (the read's return, backed off by the frames after it).
class MonitorOnsets {
public:
    explicit MonitorOnsets(const Clock& clock) : clock_(clock) {}
    ~MonitorOnsets() {
        running_ = false;
        if (reader_.joinable()) {
            reader_.join();
        }
        if (stream_ != nullptr) {
            pa_simple_free(stream_);
        }
    }
    bool open() {
        const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, kRate, 1};
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.fragsize = kChunk * sizeof(float);
        int error = 0;
        stream_ = pa_simple_new(nullptr, "kivo input probe", PA_STREAM_RECORD, "@DEFAULT_MONITOR@",
                                "onsets", &format, nullptr, &attr, &error);
        if (stream_ == nullptr) {
            return false;
        }
        reader_ = std::thread([this] { read(); });
        return true;
    }
    std::optional<double> onsetAfter(double since, double timeoutSeconds) {
        std::unique_lock guard(lock_);
        const bool found = seen_.wait_for(guard, std::chrono::duration<double>(timeoutSeconds),
                                          [&] { return latest_ >= since; });
        return found ? std::optional<double>(latest_) : std::nullopt;
    }

private:
    void read() {
        std::vector<float> chunk(kChunk);
        while (running_) {
            int error = 0;
            if (pa_simple_read(stream_, chunk.data(), chunk.size() * sizeof(float), &error) < 0) {
                return;
            }
            const double arrival = clock_.now();
            for (std::size_t i = 0; i < chunk.size(); ++i) {
                const bool loud = std::fabs(chunk[i]) > kLoud;
                if (loud && quiet_ >= kQuietFrames) {
                    std::lock_guard guard(lock_);
                    latest_ = arrival - static_cast<double>(chunk.size() - i) / kRate;
                    seen_.notify_all();
                }
                quiet_ = loud ? 0 : quiet_ + 1;
            }
        }
    }

    const Clock& clock_;
    pa_simple* stream_ = nullptr;
    std::thread reader_;
    std::atomic<bool> running_{true};
    std::size_t quiet_ = kQuietFrames;
    std::mutex lock_;
    std::condition_variable seen_;
    double latest_ = -1.0;
};

// The same onsets, from a native PipeWire capture of the default sink's monitor. It asks for no
// latency of its own, so the graph's cycle stays what the players ask for.
class PipeWireOnsets {
public:
    explicit PipeWireOnsets(const Clock& clock) : clock_(clock) {}
    ~PipeWireOnsets() {
        if (loop_ != nullptr) {
            pw_thread_loop_stop(loop_);
        }
        if (stream_ != nullptr) {
            pw_stream_destroy(stream_);
        }
        if (loop_ != nullptr) {
            pw_thread_loop_destroy(loop_);
        }
    }
    PipeWireOnsets(const PipeWireOnsets&) = delete;
    PipeWireOnsets& operator=(const PipeWireOnsets&) = delete;

    bool open() {
        pw_init(nullptr, nullptr);
        loop_ = pw_thread_loop_new("probe-monitor", nullptr);
        static const pw_stream_events events = [] {
            pw_stream_events e{};
            e.version = PW_VERSION_STREAM_EVENTS;
            e.process = [](void* self) { static_cast<PipeWireOnsets*>(self)->process(); };
            return e;
        }();
        pw_properties* props =
            pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Capture",
                              PW_KEY_STREAM_CAPTURE_SINK, "true", nullptr);
        stream_ = pw_stream_new_simple(pw_thread_loop_get_loop(loop_), "kivo input probe", props,
                                       &events, this);
        if (stream_ == nullptr) {
            return false;
        }
        std::uint8_t podBuffer[512];
        spa_pod_builder builder{};
        spa_pod_builder_init(&builder, podBuffer, sizeof podBuffer);
        spa_audio_info_raw info{};
        info.format = SPA_AUDIO_FORMAT_F32;
        info.rate = kRate;
        info.channels = 1;
        const spa_pod* params[1] = {
            spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
        const auto flags = static_cast<pw_stream_flags>(
            PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS);
        return pw_stream_connect(stream_, PW_DIRECTION_INPUT, PW_ID_ANY, flags, params, 1) >= 0 &&
               pw_thread_loop_start(loop_) == 0;
    }
    std::optional<double> onsetAfter(double since, double timeoutSeconds) {
        std::unique_lock guard(lock_);
        const bool found = seen_.wait_for(guard, std::chrono::duration<double>(timeoutSeconds),
                                          [&] { return latest_ >= since; });
        return found ? std::optional<double>(latest_) : std::nullopt;
    }

private:
    void process() {
        pw_buffer* buffer = pw_stream_dequeue_buffer(stream_);
        if (buffer == nullptr) {
            return;
        }
        pw_time time{};
        pw_stream_get_time_n(stream_, &time, sizeof time);
        const double cycle = static_cast<double>(time.now) * 1e-9; // CLOCK_MONOTONIC, as clock_
        const spa_data& data = buffer->buffer->datas[0];
        if (data.data != nullptr && data.chunk != nullptr) {
            const auto* samples = reinterpret_cast<const float*>(
                static_cast<const std::uint8_t*>(data.data) + data.chunk->offset);
            const std::size_t count = data.chunk->size / sizeof(float);
            for (std::size_t i = 0; i < count; ++i) {
                const bool loud = std::fabs(samples[i]) > kLoud;
                if (loud && quiet_ >= kQuietFrames) {
                    std::lock_guard guard(lock_);
                    latest_ = cycle + static_cast<double>(i) / kRate;
                    seen_.notify_all();
                }
                quiet_ = loud ? 0 : quiet_ + 1;
            }
        }
        pw_stream_queue_buffer(stream_, buffer);
    }

    [[maybe_unused]] const Clock& clock_;
    pw_thread_loop* loop_ = nullptr;
    pw_stream* stream_ = nullptr;
    std::size_t quiet_ = kQuietFrames;
    std::mutex lock_;
    std::condition_variable seen_;
    double latest_ = -1.0;
};

// Presses Space `presses` times on `display` and prints how long each took to be heard. With
// an empty `display` it starts its own Xvfb and pipeline (the input path alone); otherwise the
// real kivo is already running on that display and sound server, and only the press and the
// monitor are the probe's.
int run(int presses, const std::string& display, bool pipewireMonitor) {
    ErrLog log;
    MonotonicClock clock;
    std::optional<test::XvfbServer> server;
    if (display.empty()) {
        server.emplace();
    }
    const std::string target = display.empty() ? server->display() : display;
    test::XTestInjector inject(target);
    if (target.empty() || !inject.connected()) {
        std::cerr << "no X server to press keys on\n";
        return 1;
    }
    MonitorOnsets monitor(clock);
    PipeWireOnsets pipewire(clock);
    if (pipewireMonitor ? !pipewire.open() : (!pulseServerAnswers() || !monitor.open())) {
        std::cerr << "no sound server to record from (run bench/input-sound-latency.sh)\n";
        return 1;
    }
    const auto onsetAfter = [&](double since, double timeout) {
        return pipewireMonitor ? pipewire.onsetAfter(since, timeout)
                               : monitor.onsetAfter(since, timeout);
    };
    std::unique_ptr<AudioOutput> output;
    TimedTaskQueue mainQueue(clock);
    BackgroundTimerQueue idleQueue({"kivo.AudioIdle", 10, 1.0});
    BackgroundTimerQueue fadeQueue({"kivo.DragFade", 0, 0.0});
    SettingsSnapshot snapshot;
    NoHaptics haptics;
    ReplayContactFrameSource touchpad;
    XInput2Source source(target);
    std::unique_ptr<GlobalInputDetector> detector;
    std::unique_ptr<FeedbackPipeline> pipeline;
    if (display.empty()) {
        output = makeSystemAudioOutput();
        detector =
            std::make_unique<GlobalInputDetector>(source, clock, log, "io.kivo.Kivo.InputTap");
        pipeline = std::make_unique<FeedbackPipeline>(
            FeedbackPipelineSetup{clock, mainQueue, idleQueue, fadeQueue, *output, haptics, log,
                                  snapshot, KIVO_RESOURCE_DIR, *detector, touchpad, 7});
        pipeline->launch(nullptr); // wires the detector's handlers to the controllers
        if (!detector->start()) {
            return 1;
        }
    }
    std::this_thread::sleep_for(std::chrono::seconds(3)); // an idle null sink leaves 2 s blocks

    std::mt19937 random(11);
    std::uniform_real_distribution<double> spacing(0.3, 0.45);
    std::vector<double> ms;
    int missed = 0;
    for (int i = 0; i < presses; ++i) {
        const double sent = clock.now();
        inject.key(57, true); // Space
        inject.key(57, false);
        if (const auto onset = onsetAfter(sent, 1.0)) {
            ms.push_back((*onset - sent) * 1000.0);
        } else {
            ++missed;
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(spacing(random)));
    }
    if (detector) {
        detector->stop();
    }
    if (ms.empty()) {
        std::cout << "no key sound heard\n";
        return 1;
    }
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) {
        return ms[std::min(ms.size() - 1,
                           static_cast<std::size_t>(q * static_cast<double>(ms.size())))];
    };
    std::printf("XTest press -> key sound onset in the %s monitor: n=%zu missed=%d min %.2f "
                "median (p50) %.2f p90 %.2f p99 %.2f max %.2f ms\n",
                pipewireMonitor ? "PipeWire" : "pulse", ms.size(), missed, ms.front(), at(0.5),
                at(0.9), at(0.99), ms.back());
    return 0;
}

} // namespace
} // namespace kivo

// Usage: kivo_input_sound_probe [PRESSES] [--display :N] [--pipewire-monitor]
int main(int argc, char** argv) {
    int presses = 200;
    std::string display;
    bool pipewireMonitor = false;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--display" && i + 1 < argc) {
            display = argv[++i];
        } else if (word == "--pipewire-monitor") {
            pipewireMonitor = true;
        } else if (std::atoi(argv[i]) > 0) {
            presses = std::atoi(argv[i]);
        }
    }
    return kivo::run(presses, display, pipewireMonitor);
}
