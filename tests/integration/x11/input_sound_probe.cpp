// Measures the whole road of a key press as a user meets it: an XTest press on a private Xvfb,
// the X11 source and the detector's input thread, the interaction controller, the sample player
// and the sound output, to the key sound's onset on the default sink. Run by
// bench/input-sound-latency.sh inside a private PulseAudio, and by bench/tray-latency.sh against
// the running tray application (--display); it sleeps between presses, being a measurement and
// not a test. Prints the median (p50), p90, p99 and the largest, once per convention:
//   pulse record stream of the monitor:
//     delivered  - when the read returns, backed off by the frames after the sample: later than
//                  the null sink's mix by the wait in the 64-frame record fragments and the
//                  probe's own wake-up. No timed figure: the record stream's total latency on a
//                  null sink's monitor mostly comes out at or below 0 (pa_simple_get_latency
//                  reports that as 0).
//   --pipewire-monitor, a native PipeWire capture of the default sink:
//     delivered  - the start of the graph cycle whose capture buffer carries the sample, plus its
//                  place in that buffer;
//     graph      - the start of the cycle in which the player's buffer carrying it entered the
//                  graph, plus its place: the capture cycle less the path's lag in cycles, which
//                  the probe measures first by playing clicks of its own at a known cycle and
//                  place.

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
#include <array>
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

// One onset, in seconds of CLOCK_MONOTONIC, by each convention (see the file's head).
struct Onset {
    double delivered = -1.0;
    std::optional<double> timed; // by the server's own clock; empty where it could not be mapped
};

// Hands onsets from a recording thread to the presser.
class OnsetMailbox {
public:
    void post(Onset onset) {
        std::lock_guard guard(lock_);
        latest_ = onset;
        seen_.notify_all();
    }
    std::optional<Onset> after(double since, double timeoutSeconds) {
        std::unique_lock guard(lock_);
        const bool found = seen_.wait_for(guard, std::chrono::duration<double>(timeoutSeconds),
                                          [&] { return latest_.delivered >= since; });
        return found ? std::optional<Onset>(latest_) : std::nullopt;
    }

private:
    std::mutex lock_;
    std::condition_variable seen_;
    Onset latest_;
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
    std::optional<Onset> onsetAfter(double since, double timeoutSeconds) {
        return onsets_.after(since, timeoutSeconds);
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
                    const double after = static_cast<double>(chunk.size() - i) / kRate;
                    onsets_.post(Onset{arrival - after, std::nullopt});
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
    OnsetMailbox onsets_;
};

// The same onsets, from a native PipeWire capture of the default sink's monitor. It asks for no
// latency of its own, so the graph's cycle stays what the players ask for. Every cycle's start
// (the driver's clock, CLOCK_MONOTONIC) is kept for a few cycles back, so an onset can also be
// placed in the cycle whose player buffer carried it, once calibrate() has measured how many
// cycles a played sample takes to reach the capture.
class PipeWireOnsets {
public:
    PipeWireOnsets() = default;
    ~PipeWireOnsets() {
        if (loop_ != nullptr) {
            pw_thread_loop_stop(loop_);
        }
        if (click_ != nullptr) {
            pw_stream_destroy(click_);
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
            e.process = [](void* self) { static_cast<PipeWireOnsets*>(self)->capture(); };
            return e;
        }();
        pw_properties* props =
            pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Capture",
                              PW_KEY_STREAM_CAPTURE_SINK, "true", nullptr);
        stream_ = pw_stream_new_simple(pw_thread_loop_get_loop(loop_), "kivo input probe", props,
                                       &events, this);
        return stream_ != nullptr && connect(stream_, PW_DIRECTION_INPUT) &&
               pw_thread_loop_start(loop_) == 0;
    }

    // Plays `clicks` clicks of its own, each at a known cycle and place, and measures in how many
    // cycles each reaches the capture. Returns that lag if every click agreed on it and arrived at
    // its own place in the buffer; prints what it found either way.
    std::optional<int> calibrate(int clicks) {
        static const pw_stream_events events = [] {
            pw_stream_events e{};
            e.version = PW_VERSION_STREAM_EVENTS;
            e.process = [](void* self) { static_cast<PipeWireOnsets*>(self)->play(); };
            return e;
        }();
        pw_thread_loop_lock(loop_);
        pw_properties* props = pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY,
                                                 "Playback", nullptr);
        click_ = pw_stream_new_simple(pw_thread_loop_get_loop(loop_), "kivo input probe click",
                                      props, &events, this);
        const bool connected = click_ != nullptr && connect(click_, PW_DIRECTION_OUTPUT);
        pw_thread_loop_unlock(loop_);
        if (!connected) {
            std::cerr << "probe: could not play calibration clicks\n";
            return std::nullopt;
        }
        std::optional<int> agreed;
        int found = 0;
        bool consistent = true;
        for (int i = 0; i < clicks; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(400)); // quiet before the click
            clickArmed_ = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            std::lock_guard guard(lock_);
            if (!clickHeard_) {
                continue;
            }
            clickHeard_ = false;
            ++found;
            consistent = consistent && clickPlace_ == clickCapturedPlace_ &&
                         (!agreed || *agreed == clickLag_);
            agreed = clickLag_;
        }
        pw_thread_loop_lock(loop_);
        pw_stream_destroy(click_);
        click_ = nullptr;
        pw_thread_loop_unlock(loop_);
        std::printf("probe's own clicks: %d of %d captured%s", found, clicks,
                    found > 0 && consistent ? "" : " (lags or places disagree)");
        if (found == clicks && consistent && agreed) {
            std::printf(", each %d cycle(s) after the cycle that played it, at the same place\n",
                        *agreed);
            lag_ = *agreed;
            return agreed;
        }
        std::printf("\n");
        return std::nullopt;
    }

    std::optional<Onset> onsetAfter(double since, double timeoutSeconds) {
        return onsets_.after(since, timeoutSeconds);
    }

private:
    static constexpr std::size_t kCycles = 16; // cycle starts kept

    bool connect(pw_stream* stream, pw_direction direction) {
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
        return pw_stream_connect(stream, direction, PW_ID_ANY, flags, params, 1) >= 0;
    }

    // Data thread: one call per graph cycle.
    void capture() {
        pw_buffer* buffer = pw_stream_dequeue_buffer(stream_);
        if (buffer == nullptr) {
            return;
        }
        pw_time time{};
        pw_stream_get_time_n(stream_, &time, sizeof time);
        const spa_data& data = buffer->buffer->datas[0];
        const std::size_t count =
            data.data != nullptr && data.chunk != nullptr ? data.chunk->size / sizeof(float) : 0;
        // Consecutive cycles only: a gap in the graph's position starts the history again.
        if (cycles_ > 0 && time.ticks != lastTicks_ + lastFrames_) {
            cycles_ = 0;
        }
        starts_[cycles_ % kCycles] = time.now;
        lastTicks_ = time.ticks;
        lastFrames_ = count;
        const std::uint64_t cycle = cycles_++;
        const double start = static_cast<double>(time.now) * 1e-9; // CLOCK_MONOTONIC
        const auto startOf = [&](int back) -> std::optional<double> {
            if (back < 0 || static_cast<std::uint64_t>(back) > cycle ||
                static_cast<std::size_t>(back) >= kCycles) {
                return std::nullopt;
            }
            const std::uint64_t index = (cycle - static_cast<std::uint64_t>(back)) % kCycles;
            return static_cast<double>(starts_[index]) * 1e-9;
        };
        if (count > 0) {
            const auto* samples = reinterpret_cast<const float*>(
                static_cast<const std::uint8_t*>(data.data) + data.chunk->offset);
            for (std::size_t i = 0; i < count; ++i) {
                const bool loud = std::fabs(samples[i]) > kLoud;
                if (loud && quiet_ >= kQuietFrames) {
                    const double place = static_cast<double>(i) / kRate;
                    if (clickPlayed_.load()) {
                        heardClick(cycle, i);
                    } else {
                        Onset onset{start + place, std::nullopt};
                        if (const auto entered = startOf(lag_.load())) {
                            onset.timed = *entered + place;
                        }
                        onsets_.post(onset);
                    }
                }
                quiet_ = loud ? 0 : quiet_ + 1;
            }
        }
        pw_stream_queue_buffer(stream_, buffer);
    }

    // Data thread: which cycle back in the history played the click.
    void heardClick(std::uint64_t cycle, std::size_t place) {
        const std::int64_t played = clickCycleStart_.load();
        for (std::size_t back = 0; back < kCycles && back <= cycle; ++back) {
            if (starts_[(cycle - back) % kCycles] == played) {
                std::lock_guard guard(lock_);
                clickLag_ = static_cast<int>(back);
                clickCapturedPlace_ = place;
                clickHeard_ = true;
                break;
            }
        }
        clickPlayed_ = false;
    }

    // Data thread of the click stream: silence, or one click when armed.
    void play() {
        pw_buffer* buffer = pw_stream_dequeue_buffer(click_);
        if (buffer == nullptr) {
            return;
        }
        spa_data& data = buffer->buffer->datas[0];
        if (data.data != nullptr && data.chunk != nullptr) {
            std::size_t frames = data.maxsize / sizeof(float);
            if (buffer->requested > 0) {
                frames = std::min<std::size_t>(frames, buffer->requested);
            }
            auto* samples = static_cast<float*>(data.data);
            std::fill(samples, samples + frames, 0.0F);
            if (clickArmed_.exchange(false)) {
                pw_time time{};
                pw_stream_get_time_n(click_, &time, sizeof time);
                const std::size_t place = frames / 3; // somewhere inside, not at an edge
                std::fill(samples + place, samples + std::min(frames, place + 16), 0.5F);
                {
                    std::lock_guard guard(lock_);
                    clickPlace_ = place;
                }
                clickCycleStart_ = time.now;
                clickPlayed_ = true;
            }
            data.chunk->offset = 0;
            data.chunk->stride = sizeof(float);
            data.chunk->size = static_cast<std::uint32_t>(frames * sizeof(float));
        }
        pw_stream_queue_buffer(click_, buffer);
    }

    pw_thread_loop* loop_ = nullptr;
    pw_stream* stream_ = nullptr;
    pw_stream* click_ = nullptr;
    std::size_t quiet_ = kQuietFrames;
    std::array<std::int64_t, kCycles> starts_{};
    std::uint64_t cycles_ = 0;
    std::uint64_t lastTicks_ = 0;
    std::size_t lastFrames_ = 0;
    std::atomic<int> lag_{-1}; // cycles from the player's cycle to the capture's; -1 unknown
    std::atomic<bool> clickArmed_{false};
    std::atomic<bool> clickPlayed_{false};
    std::atomic<std::int64_t> clickCycleStart_{0};
    std::mutex lock_; // guards the click's findings
    std::size_t clickPlace_ = 0;
    std::size_t clickCapturedPlace_ = 0;
    int clickLag_ = 0;
    bool clickHeard_ = false;
    OnsetMailbox onsets_;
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
    PipeWireOnsets pipewire;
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
    if (pipewireMonitor) {
        pipewire.calibrate(5);
    }

    std::mt19937 random(11);
    std::uniform_real_distribution<double> spacing(0.3, 0.45);
    std::vector<double> ms;
    std::vector<double> timedMs;
    int missed = 0;
    for (int i = 0; i < presses; ++i) {
        const double sent = clock.now();
        inject.key(57, true); // Space
        inject.key(57, false);
        if (const auto onset = onsetAfter(sent, 1.0)) {
            ms.push_back((onset->delivered - sent) * 1000.0);
            if (onset->timed) {
                timedMs.push_back((*onset->timed - sent) * 1000.0);
            }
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
    const auto print = [&](std::vector<double>& v, const char* convention) {
        if (v.empty()) {
            std::printf("XTest press -> key sound onset, %s: none could be placed\n", convention);
            return;
        }
        std::sort(v.begin(), v.end());
        const auto at = [&](double q) {
            return v[std::min(v.size() - 1,
                              static_cast<std::size_t>(q * static_cast<double>(v.size())))];
        };
        std::printf("XTest press -> key sound onset, %s: n=%zu missed=%d min %.2f median (p50) "
                    "%.2f p90 %.2f p99 %.2f max %.2f ms\n",
                    convention, v.size(), missed + static_cast<int>(ms.size() - v.size()),
                    v.front(), at(0.5), at(0.9), at(0.99), v.back());
    };
    print(ms, pipewireMonitor ? "delivered to the PipeWire monitor capture (its cycle + place)"
                              : "delivered by the pulse monitor (read time - frames after it)");
    if (pipewireMonitor) {
        print(timedMs, "entering the PipeWire graph (the player's cycle + place)");
    }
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
