#pragma once

// Renders traces with the real `kivo replay --render` and reads back what came out: the mix
// as float samples and the pulses as times. Plus what the checks need: the shipped samples, the
// frame at which a request at time t must start, and a least-squares fit of one sample into
// the mix.

#include "KivoProcess.h"
#include "core/trace/TraceEvent.h"
#include "core/trace/TraceWriter.h"

#include <nlohmann/json.hpp>
#include <sndfile.h>

#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace kivo::test {

inline constexpr int kRate = 48000;
inline constexpr std::size_t kQuantum = 128;

struct Pulse {
    double t;
    int pattern;
};

struct Rendered {
    ProcessResult process;
    std::vector<float> samples;
    int sampleRate = 0;
    int channels = 0;
    std::vector<Pulse> pulses;
    std::string wavBytes;
};

inline std::vector<float> readWav(const std::filesystem::path& path, int* rate = nullptr,
                                  int* channels = nullptr) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        return {};
    }
    std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    if (rate != nullptr) {
        *rate = info.samplerate;
    }
    if (channels != nullptr) {
        *channels = info.channels;
    }
    return samples;
}

// A shipped sample as the player holds it (the pack is 48 kHz mono already).
inline std::vector<float> shippedSample(const std::string& name) {
    return readWav(std::filesystem::path(KIVO_RESOURCE_DIR) / "Sounds" / (name + ".wav"));
}

inline std::vector<Pulse> readPulses(const std::filesystem::path& path) {
    std::vector<Pulse> pulses;
    std::istringstream lines(readWholeFile(path));
    std::string line;
    while (std::getline(lines, line)) {
        const auto json = nlohmann::json::parse(line);
        pulses.push_back({json.at("t").get<double>(), json.at("pattern").get<int>()});
    }
    return pulses;
}

// The first render quantum boundary at or after trace time t: where a sound asked for at t
// starts in the mix.
inline std::size_t startFrame(double t) {
    return static_cast<std::size_t>(std::ceil(t * kRate / kQuantum - 1e-9)) * kQuantum;
}

// A trace of the current version: the version line, then the events.
inline std::string traceText(const std::vector<TraceEvent>& events) {
    std::string text = formatTraceVersionLine() + "\n";
    for (const auto& event : events) {
        text += formatTraceLine(event) + "\n";
    }
    return text;
}

// Renders `trace` in `dir`, with `settingsIni` as the user settings file when not empty.
inline Rendered renderTrace(const TempDir& dir, const std::string& trace,
                            const std::string& settingsIni = {},
                            const std::string& name = "trace") {
    writeFile(dir.path() / (name + ".jsonl"), trace);
    std::vector<std::string> args{"replay",      name + ".jsonl", "--render",
                                  name + ".wav", "--pulses",      name + ".pulses.jsonl"};
    if (!settingsIni.empty()) {
        writeFile(dir.path() / (name + ".conf"), settingsIni);
        args.push_back("--settings");
        args.push_back(name + ".conf");
    }
    Rendered rendered;
    rendered.process = runKivo(args, dir.path());
    rendered.samples =
        readWav(dir.path() / (name + ".wav"), &rendered.sampleRate, &rendered.channels);
    rendered.pulses = readPulses(dir.path() / (name + ".pulses.jsonl"));
    rendered.wavBytes = readWholeFile(dir.path() / (name + ".wav"));
    return rendered;
}

struct Fit {
    double gain = 0.0;     // least-squares scale of the sample in the mix
    double residual = 1.0; // what the scaled sample leaves unexplained, relative to the mix
};

// Fits `sample` into `mix` starting at frame `at`, over the sample's length (or `length`).
inline Fit fitSample(const std::vector<float>& mix, std::size_t at,
                     const std::vector<float>& sample, std::size_t length = 0) {
    const std::size_t n = length == 0 ? sample.size() : std::min(length, sample.size());
    if (at + n > mix.size() || n == 0) {
        return {};
    }
    double rs = 0.0;
    double ss = 0.0;
    double rr = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        rs += double(mix[at + i]) * sample[i];
        ss += double(sample[i]) * sample[i];
        rr += double(mix[at + i]) * mix[at + i];
    }
    if (ss == 0.0 || rr == 0.0) {
        return {};
    }
    const double gain = rs / ss;
    double left = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double d = mix[at + i] - gain * sample[i];
        left += d * d;
    }
    return {gain, std::sqrt(left / rr)};
}

// The best fit among several candidates (a random variant was chosen), with its index.
inline std::pair<std::size_t, Fit> bestFit(const std::vector<float>& mix, std::size_t at,
                                           const std::vector<std::vector<float>>& candidates) {
    std::pair<std::size_t, Fit> best{0, {}};
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const Fit fit = fitSample(mix, at, candidates[i]);
        if (fit.residual < best.second.residual) {
            best = {i, fit};
        }
    }
    return best;
}

inline bool silentBetween(const std::vector<float>& mix, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < std::min(to, mix.size()); ++i) {
        if (mix[i] != 0.0F) {
            return false;
        }
    }
    return true;
}

// Trace builders.
inline TraceEvent at(double t, TraceEvent::Kind kind) {
    TraceEvent event;
    event.t = t;
    event.kind = kind;
    return event;
}

inline TraceEvent trackpadScroll(double t, double points, std::int64_t phase) {
    TraceEvent event = at(t, TraceEvent::Kind::scroll);
    event.scroll.pixelDelta = points;
    event.scroll.isContinuous = true;
    event.scroll.phase = phase;
    return event;
}

inline TraceEvent wheelNotch(double t, double lines) {
    TraceEvent event = at(t, TraceEvent::Kind::scroll);
    event.scroll.lineDelta = lines;
    event.scroll.pixelDelta = lines * 10.0;
    return event;
}

inline TraceEvent interaction(double t, TraceEvent::Kind kind, InteractionEvent payload) {
    TraceEvent event = at(t, kind);
    event.interaction = payload;
    return event;
}

inline TraceEvent touch(double t, int count, float x = 0.0F, float y = 0.0F) {
    TraceEvent event = at(t, TraceEvent::Kind::touch);
    event.touch = {count, x, y};
    return event;
}

} // namespace kivo::test
