// The integration suite's player and its recording checker, and the server measurements of
// bench/audio-*.sh (latency, idle-cpu; those sleep, being measurements, not tests). `play` drives
// the real output the way the sample player does (restart on every route change, schedule only
// while running); `analyze` reads a raw float recording of the sink's monitor and checks the clicks
// in it.
#include "core/audio/engine/AudioEngine.h"
#include "platform/linux/audio/PipeWireOutput.h"
#include "platform/linux/audio/PulseAudioOutput.h"
#include "platform/linux/audio/SdlAudioOutput.h"

#include <pulse/pulseaudio.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <numbers>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kivo {
namespace {

// The engine owns no buffer and the output's thread renders until the probe exits: every
// buffer the probe schedules is kept for the whole run.
const AudioBuffer* keep(std::shared_ptr<const AudioBuffer> buffer) {
    static std::mutex lock;
    static std::vector<std::shared_ptr<const AudioBuffer>> kept;
    std::lock_guard guard(lock);
    kept.push_back(std::move(buffer));
    return kept.back().get();
}

class StderrLog final : public LogSink {
public:
    void writeLine(std::string_view line) override { std::cerr << line << '\n'; }
};

constexpr std::size_t kClickFrames = 240; // 5 ms of a 1 kHz sine; sample 12 is the crest

std::vector<float> click(float amplitude) {
    std::vector<float> s(kClickFrames);
    for (std::size_t i = 0; i < s.size(); ++i) {
        s[i] = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * 1000.0 *
                                                       static_cast<double>(i) / 48000.0));
    }
    return s;
}

std::vector<float> parseLevels(const std::string& list) {
    std::vector<float> out;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        out.push_back(std::stof(item));
    }
    return out;
}

// Lines from stdin and events from the output, handled one at a time on the main thread.
class Inbox {
public:
    void post(std::string message) {
        std::lock_guard guard(lock_);
        messages_.push_back(std::move(message));
        ready_.notify_one();
    }
    // Waits until a message arrives or `timeout` passes; empty string on timeout.
    std::string next(std::chrono::milliseconds timeout) {
        std::unique_lock guard(lock_);
        ready_.wait_for(guard, timeout, [this] { return !messages_.empty(); });
        if (messages_.empty()) {
            return {};
        }
        std::string m = std::move(messages_.front());
        messages_.pop_front();
        return m;
    }

private:
    std::mutex lock_;
    std::condition_variable ready_;
    std::deque<std::string> messages_;
};

std::unique_ptr<AudioOutput> makeOutput(const std::string& kind, int period) {
    if (kind == "sdl") {
        return std::make_unique<SdlAudioOutput>(period);
    }
    if (kind == "pipewire") {
        return std::make_unique<PipeWireOutput>(period);
    }
    return std::make_unique<PulseAudioOutput>(); // its queue is its own (kQueueFrames)
}

int play(const std::string& kind, int period, const std::vector<float>& levels, int spacing) {
    StderrLog log;
    std::unique_ptr<AudioOutput> output = makeOutput(kind, period);
    AudioEngine engine(*output, log);
    MixerNode& sub = engine.createMixer();
    PlayerNode& node = engine.createPlayer(sub);
    Inbox inbox;
    engine.setRouteChangeHandler(
        [&inbox](AudioOutputEvent event) { inbox.post(std::string("event ") + toString(event)); });

    if (const auto started = engine.start(); !started) {
        std::cerr << "start failed: " << started.error() << '\n';
        return 1;
    }
    node.play();
    // Known as soon as the start returns: the player's route-change line reads it then.
    std::cout << "ready at " << engine.outputFormat().deviceSampleRate << "Hz" << std::endl;

    std::thread reader([&inbox] {
        std::string line;
        while (std::getline(std::cin, line)) {
            inbox.post(line);
        }
        inbox.post("quit");
    });
    reader.detach();

    const AudioBuffer* ticking = keep(AudioBuffer::create(click(0.5F)));
    bool ticker = false;
    for (;;) {
        const std::string message = inbox.next(std::chrono::milliseconds(100));
        if (message == "quit") {
            break;
        }
        if (message == "sequence") {
            // Back to back on one node: each click, then silence up to the next onset.
            const AudioBuffer* gap = keep(AudioBuffer::create(
                std::vector<float>(static_cast<std::size_t>(spacing) - kClickFrames)));
            for (float level : levels) {
                node.scheduleBuffer(*keep(AudioBuffer::create(click(level))));
                node.scheduleBuffer(*gap);
            }
            std::cout << "scheduled" << std::endl;
        } else if (message == "tick") {
            ticker = true; // one click every 100 ms from now on, like a steady scroll
        } else if (message == "pause-resume") {
            // The idle pause and the first sound after it, as the player does them: resume by
            // message where the output can, a full start only where it cannot.
            engine.pause();
            const bool byMessage = engine.resume();
            const bool ok = byMessage || static_cast<bool>(engine.start());
            std::cout << (ok ? (byMessage ? "resumed by message" : "resumed by start")
                             : "resume-failed")
                      << std::endl;
        } else if (message.rfind("event ", 0) == 0) {
            // What the player's restartAfterRouteChange does: stop everything, start again.
            engine.stop();
            const bool ok = static_cast<bool>(engine.start());
            if (ok) {
                node.play();
            }
            // The rate the player's route-change line reports: the device's, as the output
            // knows it once start returns.
            std::cout << message.substr(6)
                      << (ok ? " restarted at " +
                                   std::to_string(engine.outputFormat().deviceSampleRate) + "Hz"
                             : std::string(" start-failed"))
                      << std::endl;
        }
        if (ticker && message.empty() && engine.isRunning()) {
            node.play();
            node.scheduleBuffer(*ticking);
        }
    }
    output->close();
    return 0;
}

int analyze(const std::string& file, const std::vector<float>& levels, int spacing,
            long firstWithin) {
    // Interleaved stereo float: the left channel is checked.
    std::ifstream in(file, std::ios::binary);
    std::vector<float> s;
    float frame[2] = {};
    while (in.read(reinterpret_cast<char*>(frame), sizeof frame)) {
        s.push_back(frame[0]);
    }
    std::vector<std::size_t> onsets;
    std::vector<float> peaks;
    for (std::size_t i = 0; i < s.size();) {
        if (std::abs(s[i]) < 0.02F) {
            ++i;
            continue;
        }
        // The crest is searched over 25 ms: a server underrun may split a click with a gap of
        // silence, which delays its second part but must not hide it. Clicks come at least
        // 100 ms apart.
        float peak = 0.0F;
        for (std::size_t j = i; j < std::min(s.size(), i + kClickFrames + 960); ++j) {
            peak = std::max(peak, std::abs(s[j]));
        }
        onsets.push_back(i);
        peaks.push_back(peak);
        i += kClickFrames + 1920; // past this click and any gap inside it
    }
    std::cout << file << ": " << s.size() << " frames, " << onsets.size() << " clicks\n";
    int faults = 0;
    for (std::size_t k = 0; k < onsets.size(); ++k) {
        std::cout << "  click " << k << " at frame " << onsets[k] << " peak " << peaks[k] << '\n';
    }
    if (onsets.size() < levels.size()) {
        std::cout << "FAULT: expected at least " << levels.size() << " clicks\n";
        return 1;
    }
    if (firstWithin >= 0 && static_cast<long>(onsets[0]) > firstWithin) {
        std::cout << "FAULT: first click at frame " << onsets[0] << ", later than " << firstWithin
                  << '\n';
        ++faults;
    }
    if (spacing <= 0) {
        // A steady ticker after a recovery: every click has the same level, and what matters is
        // that enough of them arrive whole. On a loaded machine the server may underrun and split
        // one click in two; such a fragment is reported, not failed.
        std::size_t whole = 0;
        for (std::size_t k = 0; k < onsets.size(); ++k) {
            if (std::abs(peaks[k] - levels[0]) <= 0.01F + 0.02F * levels[0]) {
                ++whole;
            } else {
                std::cout << "note: click " << k << " peak " << peaks[k] << " (a fragment)\n";
            }
        }
        if (whole < levels.size()) {
            std::cout << "FAULT: " << whole << " whole clicks at " << levels[0]
                      << ", expected at least " << levels.size() << '\n';
            ++faults;
        }
        return faults == 0 ? 0 : 1;
    }
    const std::size_t checked = levels.size();
    for (std::size_t k = 0; k < checked; ++k) {
        // PulseAudio's s16 null sink: a few LSB of error; no volume or resampling in between.
        if (std::abs(peaks[k] - levels[k]) > 0.01F + 0.02F * levels[k]) {
            std::cout << "FAULT: click " << k << " peak " << peaks[k] << ", expected " << levels[k]
                      << '\n';
            ++faults;
        }
        if (spacing > 0 && k > 0) {
            // Queued back to back, the clicks leave the engine exactly `spacing` apart (that
            // is checked sample-exactly by the unit suite). Through a real server on a loaded
            // machine a missed cycle moves a click on the way out or on the way into the
            // recording, by a cycle or so: reported, not failed.
            const long gap = static_cast<long>(onsets[k]) - static_cast<long>(onsets[k - 1]);
            if (std::abs(gap - spacing) > 2) {
                std::cout << "note: click " << k << " came " << gap - spacing
                          << " frames off its place\n";
            }
        }
    }
    if (spacing > 0 && onsets.size() > checked) {
        std::cout << "FAULT: " << onsets.size() - checked << " clicks more than scheduled\n";
        ++faults;
    }
    return faults == 0 ? 0 : 1;
}

double monotonicNow() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Records the default sink's monitor in small fragments and notes the monotonic time of each
// click onset (the fragment's arrival time, backed off by the frames after the onset). The
// recording path's own delay (about one fragment) is included in every figure it gives.
class OnsetRecorder {
public:
    bool open() {
        loop_ = pa_threaded_mainloop_new();
        pa_threaded_mainloop_start(loop_);
        pa_threaded_mainloop_lock(loop_);
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Kivo onset recorder");
        pa_context_set_state_callback(
            context_,
            [](pa_context*, void* self) {
                pa_threaded_mainloop_signal(static_cast<OnsetRecorder*>(self)->loop_, 0);
            },
            this);
        pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
        while (PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)) &&
               pa_context_get_state(context_) != PA_CONTEXT_READY) {
            pa_threaded_mainloop_wait(loop_);
        }
        bool ok = pa_context_get_state(context_) == PA_CONTEXT_READY;
        if (ok) {
            pa_sample_spec sampleFormat{PA_SAMPLE_FLOAT32NE, 48000, 1};
            stream_ = pa_stream_new(context_, "onsets", &sampleFormat, nullptr);
            pa_stream_set_read_callback(
                stream_,
                [](pa_stream*, std::size_t, void* self) {
                    static_cast<OnsetRecorder*>(self)->onRead();
                },
                this);
            pa_buffer_attr attr{};
            attr.maxlength = static_cast<std::uint32_t>(-1);
            attr.fragsize = 64 * sizeof(float);
            ok = pa_stream_connect_record(stream_, "@DEFAULT_MONITOR@", &attr,
                                          PA_STREAM_ADJUST_LATENCY) == 0;
        }
        pa_threaded_mainloop_unlock(loop_);
        return ok;
    }
    ~OnsetRecorder() {
        if (loop_ != nullptr) {
            pa_threaded_mainloop_stop(loop_);
        }
    }
    // Waits for the next onset after `since` for at most `timeout` seconds.
    std::optional<double> onsetAfter(double since, double timeout) {
        std::unique_lock guard(lock_);
        const bool found = seen_.wait_for(guard, std::chrono::duration<double>(timeout), [&] {
            return std::any_of(onsets_.begin(), onsets_.end(),
                               [&](double t) { return t >= since; });
        });
        if (!found) {
            return std::nullopt;
        }
        double best = 1e300;
        for (double t : onsets_) {
            if (t >= since) {
                best = std::min(best, t);
            }
        }
        onsets_.clear();
        return best;
    }

private:
    void onRead() {
        const void* data = nullptr;
        std::size_t bytes = 0;
        while (pa_stream_readable_size(stream_) > 0 &&
               pa_stream_peek(stream_, &data, &bytes) == 0) {
            const double arrival = monotonicNow();
            const std::size_t n = bytes / sizeof(float);
            const auto* x = static_cast<const float*>(data);
            for (std::size_t i = 0; data != nullptr && i < n; ++i) {
                const bool loud = std::abs(x[i]) > 0.05F;
                if (loud && quiet_ > 2400) {
                    std::lock_guard guard(lock_);
                    onsets_.push_back(arrival - static_cast<double>(n - i) / 48000.0);
                    seen_.notify_all();
                }
                quiet_ = loud ? 0 : quiet_ + 1;
            }
            pa_stream_drop(stream_);
        }
    }

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    std::size_t quiet_ = 0;
    std::mutex lock_;
    std::condition_variable seen_;
    std::vector<double> onsets_;
};

void printStats(const std::string& label, std::vector<double> ms) {
    if (ms.empty()) {
        std::cout << label << ": no clicks heard\n";
        return;
    }
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) {
        return ms[std::min(ms.size() - 1,
                           static_cast<std::size_t>(q * static_cast<double>(ms.size())))];
    };
    std::printf("%s: n=%zu min %.2f  median %.2f  p99 %.2f  max %.2f ms\n", label.c_str(),
                ms.size(), ms.front(), at(0.5), at(0.99), ms.back());
}

void sleepFor(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Schedule-to-sound: warm clicks at random spacing, then clicks right after idle pauses.
int latency(const std::string& kind, int period, int count, int pauses, double idleSeconds) {
    StderrLog log;
    OnsetRecorder recorder;
    if (!recorder.open()) {
        std::cerr << "cannot record the monitor\n";
        return 1;
    }
    auto output = makeOutput(kind, period);
    AudioEngine engine(*output, log);
    PlayerNode& node = engine.createPlayer(engine.createMixer());
    if (const auto started = engine.start(); !started) {
        std::cerr << "start failed: " << started.error() << '\n';
        return 1;
    }
    node.play();
    const AudioBuffer* tick = keep(AudioBuffer::create(click(0.5F)));
    sleepFor(3.0); // let an idle null sink leave its 2 s blocks
    std::mt19937 random(7);
    std::uniform_real_distribution<double> spacing(0.12, 0.2);
    auto measure = [&](bool afterPause) -> std::optional<double> {
        const double t0 = monotonicNow();
        if (afterPause) {
            // What the player does: resume by message where the output can, else start.
            if (!engine.resume()) {
                (void)engine.start(); // a failed start shows as a missed onset
            }
            node.play();
        }
        node.scheduleBuffer(*tick);
        const auto onset = recorder.onsetAfter(t0, 1.0);
        if (!onset) {
            return std::nullopt;
        }
        return (*onset - t0) * 1000.0;
    };
    std::vector<double> warm;
    for (int i = 0; i < count; ++i) {
        if (auto ms = measure(false)) {
            warm.push_back(*ms);
        }
        sleepFor(spacing(random));
    }
    std::vector<double> resumed;
    std::vector<double> warmBefore;
    for (int i = 0; i < pauses; ++i) {
        if (auto ms = measure(false)) {
            warmBefore.push_back(*ms);
        }
        sleepFor(0.15);
        engine.pause();
        sleepFor(idleSeconds);
        if (auto ms = measure(true)) {
            resumed.push_back(*ms);
        }
        sleepFor(0.15);
    }
    std::cout << "output " << kind << ", period " << output->format().periodFrames << "\n";
    printStats("warm", warm);
    if (pauses > 0) {
        printStats("warm before pause", warmBefore);
        printStats("first after " + std::to_string(idleSeconds) + " s pause", resumed);
    }
    output->close();
    return 0;
}

// CPU time of this process over `seconds` with the engine paused (after one click), and the
// same with it running on silence for comparison.
int idleCpu(const std::string& kind, int period, double seconds) {
    StderrLog log;
    auto output = makeOutput(kind, period);
    AudioEngine engine(*output, log);
    PlayerNode& node = engine.createPlayer(engine.createMixer());
    if (const auto started = engine.start(); !started) {
        std::cerr << "start failed: " << started.error() << '\n';
        return 1;
    }
    node.play();
    node.scheduleBuffer(*keep(AudioBuffer::create(click(0.5F))));
    auto cpu = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
               static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
    };
    sleepFor(1.0);
    double before = cpu();
    sleepFor(seconds);
    const double running = cpu() - before;
    engine.pause();
    sleepFor(0.5);
    before = cpu();
    sleepFor(seconds);
    const double paused = cpu() - before;
    std::printf("output %s: CPU over %.0f s running on silence %.1f ms (%.3f %%), paused %.1f ms "
                "(%.3f %%)\n",
                kind.c_str(), seconds, running, running / (seconds * 10.0), paused,
                paused / (seconds * 10.0));
    output->close();
    return 0;
}

// Many short lives of the output, as a tray that is started and quit, or an output made again
// for every replay, gives it: each a fresh mainloop thread, started, opened, routed and closed at
// once, while that thread is still busy with its own start. Prints "survived N" after the last.
int lifetimes(const std::string& kind, int period, int count) {
    StderrLog log;
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<AudioOutput> output = makeOutput(kind, period);
        AudioEngine engine(*output, log);
        if (const auto started = engine.start(); !started) {
            std::cerr << "start " << i << " failed: " << started.error() << '\n';
            return 1;
        }
        output->setDevice(i % 2 == 0 ? "kivo_null" : "");
        output->close();
    }
    std::cout << "survived " << count << std::endl;
    return 0;
}

std::string option(int argc, char** argv, const std::string& name, const std::string& fallback) {
    for (int i = 2; i + 1 < argc; ++i) {
        if (argv[i] == name) {
            return argv[i + 1];
        }
    }
    return fallback;
}

} // namespace
} // namespace kivo

int main(int argc, char** argv) {
    using kivo::option;
    if (argc < 2) {
        std::cerr
            << "usage: audio_probe play [--output pulse|pipewire|sdl] [--period N] [--levels a,b]"
               " [--spacing F]\n"
               "       audio_probe analyze FILE --levels a,b,... [--spacing F]"
               " [--first-within F]\n"
               "       audio_probe lifetimes [--output pulse|pipewire|sdl] [--count N]\n";
        return 2;
    }
    const std::string mode = argv[1];
    const auto levels = kivo::parseLevels(option(argc, argv, "--levels", "0.5"));
    const int spacing = std::stoi(option(argc, argv, "--spacing", "0"));
    if (mode == "play") {
        return kivo::play(option(argc, argv, "--output", "pulse"),
                          std::stoi(option(argc, argv, "--period", "128")), levels,
                          spacing > 0 ? spacing : 4800);
    }
    if (mode == "latency") {
        return kivo::latency(option(argc, argv, "--output", "pulse"),
                             std::stoi(option(argc, argv, "--period", "128")),
                             std::stoi(option(argc, argv, "--count", "100")),
                             std::stoi(option(argc, argv, "--pauses", "10")),
                             std::stod(option(argc, argv, "--idle", "3")));
    }
    if (mode == "idle-cpu") {
        return kivo::idleCpu(option(argc, argv, "--output", "pulse"),
                             std::stoi(option(argc, argv, "--period", "128")),
                             std::stod(option(argc, argv, "--seconds", "20")));
    }
    if (mode == "lifetimes") {
        return kivo::lifetimes(option(argc, argv, "--output", "pulse"),
                               std::stoi(option(argc, argv, "--period", "128")),
                               std::stoi(option(argc, argv, "--count", "100")));
    }
    if (mode == "analyze" && argc >= 3) {
        return kivo::analyze(argv[2], levels, spacing,
                             std::stol(option(argc, argv, "--first-within", "-1")));
    }
    return 2;
}
