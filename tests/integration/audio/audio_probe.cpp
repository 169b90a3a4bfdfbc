// The integration suite's player and its recording checker. `play` drives the real output the
// way the sample player does (restart on every route change, schedule only while running);
// `analyze` reads a raw float recording of the sink's monitor and checks the clicks in it.
#include "core/audio/engine/AudioEngine.h"
#include "platform/linux/audio/PulseAudioOutput.h"
#include "platform/linux/audio/SdlAudioOutput.h"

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
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kivo {
namespace {

class StderrLog final : public LogSink {
public:
    void write(std::string_view line) override { std::cerr << line << '\n'; }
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

int play(const std::string& kind, int period, const std::vector<float>& levels, int spacing) {
    StderrLog log;
    std::unique_ptr<AudioOutput> output;
    if (kind == "sdl") {
        output = std::make_unique<SdlAudioOutput>(log, period);
    } else {
        output = std::make_unique<PulseAudioOutput>(log, period);
    }
    AudioEngine engine(*output, log);
    MixerNode& sub = engine.createMixer();
    PlayerNode& node = engine.createPlayer(sub);
    Inbox inbox;
    engine.setRouteChangeHandler(
        [&inbox](AudioOutputEvent event) { inbox.post(std::string("event ") + toString(event)); });

    std::string error;
    if (!engine.start(error)) {
        std::cerr << "start failed: " << error << '\n';
        return 1;
    }
    node.play();
    std::cout << "ready" << std::endl;

    std::thread reader([&inbox] {
        std::string line;
        while (std::getline(std::cin, line)) {
            inbox.post(line);
        }
        inbox.post("quit");
    });
    reader.detach();

    const AudioBuffer* ticking = AudioBuffer::create(click(0.5F));
    bool ticker = false;
    for (;;) {
        const std::string message = inbox.next(std::chrono::milliseconds(100));
        if (message == "quit") {
            break;
        }
        if (message == "sequence") {
            // Back to back on one node: each click, then silence up to the next onset.
            const AudioBuffer* gap = AudioBuffer::create(
                std::vector<float>(static_cast<std::size_t>(spacing) - kClickFrames));
            for (float level : levels) {
                node.scheduleBuffer(*AudioBuffer::create(click(level)));
                node.scheduleBuffer(*gap);
            }
            std::cout << "scheduled" << std::endl;
        } else if (message == "tick") {
            ticker = true; // one click every 100 ms from now on, like a steady scroll
        } else if (message.rfind("event ", 0) == 0) {
            // What the player's restartAfterRouteChange does: stop everything, start again.
            engine.stop();
            const bool ok = engine.start(error);
            if (ok) {
                node.play();
            }
            std::cout << message.substr(6) << (ok ? " restarted" : " start-failed") << std::endl;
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
    std::ifstream in(file, std::ios::binary);
    std::vector<float> s;
    float v = 0.0F;
    while (in.read(reinterpret_cast<char*>(&v), sizeof v)) {
        s.push_back(v);
    }
    std::vector<std::size_t> onsets;
    std::vector<float> peaks;
    for (std::size_t i = 0; i < s.size();) {
        if (std::abs(s[i]) < 0.02F) {
            ++i;
            continue;
        }
        float peak = 0.0F;
        for (std::size_t j = i; j < std::min(s.size(), i + kClickFrames + 48); ++j) {
            peak = std::max(peak, std::abs(s[j]));
        }
        onsets.push_back(i);
        peaks.push_back(peak);
        i += kClickFrames + 960; // past this click's tail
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
    const std::size_t checked = levels.size();
    for (std::size_t k = 0; k < checked; ++k) {
        // s16 sink and monitor: a few LSB of error; no volume or resampling in between.
        if (std::abs(peaks[k] - levels[k]) > 0.01F + 0.02F * levels[k]) {
            std::cout << "FAULT: click " << k << " peak " << peaks[k] << ", expected " << levels[k]
                      << '\n';
            ++faults;
        }
        if (spacing > 0 && k > 0) {
            // Queued back to back, the clicks can never come closer than scheduled (the onset
            // threshold moves by up to 2 frames with the level). On a loaded machine the
            // server may underrun, which only delays what follows: reported, not failed.
            const long gap = static_cast<long>(onsets[k]) - static_cast<long>(onsets[k - 1]);
            if (gap < spacing - 2) {
                std::cout << "FAULT: clicks " << k - 1 << " and " << k << " are " << gap
                          << " frames apart, expected " << spacing << '\n';
                ++faults;
            } else if (gap > spacing + 2) {
                std::cout << "note: an underrun delayed click " << k << " by " << gap - spacing
                          << " frames\n";
            }
        }
    }
    if (spacing > 0 && onsets.size() > checked) {
        std::cout << "FAULT: " << onsets.size() - checked << " clicks more than scheduled\n";
        ++faults;
    }
    return faults == 0 ? 0 : 1;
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
        std::cerr << "usage: audio_probe play [--output pulse|sdl] [--period N] [--levels a,b]"
                     " [--spacing F]\n"
                     "       audio_probe analyze FILE --levels a,b,... [--spacing F]"
                     " [--first-within F]\n";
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
    if (mode == "analyze" && argc >= 3) {
        return kivo::analyze(argv[2], levels, spacing,
                             std::stol(option(argc, argv, "--first-within", "-1")));
    }
    return 2;
}
