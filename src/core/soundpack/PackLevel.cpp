#include "core/soundpack/PackLevel.h"

#include "core/audio/analysis/Loudness.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <utility>
#include <vector>

namespace kivo {

namespace {

// Frames [start, start + count) of `sound`, clamped to what it holds.
std::pair<std::size_t, std::size_t> framesOf(const PcmBuffer& sound,
                                             const std::optional<PackSlice>& slice) {
    const auto total = static_cast<std::int64_t>(sound.frameLength);
    std::int64_t start = 0;
    std::int64_t count = total;
    if (slice) {
        const double rate = sound.format.sampleRate;
        start = std::clamp<std::int64_t>(std::llround(slice->startMs * rate / 1000.0), 0, total);
        count = std::clamp<std::int64_t>(std::llround(slice->durationMs * rate / 1000.0), 0,
                                         total - start);
    }
    return {static_cast<std::size_t>(start), static_cast<std::size_t>(count)};
}

// The channels averaged into mono (the player's downmix), for a sound of more than one channel.
std::vector<float> monoMix(const PcmBuffer& sound, std::size_t start, std::size_t count) {
    std::vector<float> mono(count, 0.0F);
    if (sound.channels.empty()) {
        return mono;
    }
    const float share = 1.0F / static_cast<float>(sound.channels.size());
    for (const std::vector<float>& channel : sound.channels) {
        for (std::size_t i = 0; i < mono.size(); ++i) {
            mono[i] += channel[start + i] * share;
        }
    }
    return mono;
}

// The largest magnitude of `x` (0 for none; a NaN is passed over). Eight running maxima side
// by side, not one: the largest value is the same whichever order it is found in, and the loop
// no longer waits on its own last result at every sample.
float peakOf(std::span<const float> x) {
    constexpr std::size_t kLanes = 8;
    std::array<float, kLanes> lane{};
    std::size_t i = 0;
    for (; i + kLanes <= x.size(); i += kLanes) {
        for (std::size_t j = 0; j < kLanes; ++j) {
            lane[j] = std::max(lane[j], std::fabs(x[i + j]));
        }
    }
    float peak = 0.0F;
    for (; i < x.size(); ++i) {
        peak = std::max(peak, std::fabs(x[i]));
    }
    for (const float m : lane) {
        peak = std::max(peak, m);
    }
    return peak;
}

bool clips(const PcmBuffer& sound) {
    for (const std::vector<float>& channel : sound.channels) {
        std::size_t run = 0;
        for (std::size_t i = 0; i < sound.frameLength; ++i) {
            run = std::fabs(channel[i]) >= pack_level::kFullScale ? run + 1 : 0;
            if (run >= pack_level::kClippedRun) {
                return true;
            }
        }
    }
    return false;
}

template <typename Visit> void forEachTake(const PackModel& model, Visit visit) {
    const auto all = [&](const PackKeySounds& key) {
        for (const PackTake& take : key.press) {
            visit(take, true);
        }
        for (const PackTake& take : key.release) {
            visit(take, false);
        }
    };
    all(model.fallback);
    for (const PackKeySounds& key : model.keys) {
        all(key);
    }
}

} // namespace

PackLevelMeter::TakeKey PackLevelMeter::keyOf(const PackTake& take) {
    return {take.file, take.slice ? take.slice->startMs : -1.0,
            take.slice ? take.slice->durationMs : -1.0};
}

void PackLevelMeter::addFile(const std::string& name, const PcmBuffer& sound,
                             const PackModel& model) {
    if (clips(sound)) {
        ++clippedFiles_;
    }
    forEachTake(model, [&](const PackTake& take, bool /*press*/) {
        if (take.file != name || takes_.count(keyOf(take)) != 0) {
            return;
        }
        // A mono sound is measured where it lies: its mix would be the very same samples
        // (x * 1 + 0, a zero's sign aside, which no square or peak sees), so no copy is made.
        const auto [start, count] = framesOf(sound, take.slice);
        std::vector<float> mixed;
        std::span<const float> mono;
        if (sound.channels.size() == 1) {
            mono = std::span<const float>(sound.channels.front()).subspan(start, count);
        } else {
            mixed = monoMix(sound, start, count);
            mono = mixed;
        }
        const float peak = peakOf(mono);
        takes_.emplace(keyOf(take),
                       Measure{analysis::m400Loudness(mono, sound.format.sampleRate),
                               peak > 0.0F ? 20.0 * std::log10(peak)
                                           : -std::numeric_limits<double>::infinity()});
    });
}

PackLevel PackLevelMeter::level(const PackModel& model) const {
    PackLevel level;
    level.clippedFiles = clippedFiles_;
    std::vector<double> loudness;
    double peakDb = -std::numeric_limits<double>::infinity();
    forEachTake(model, [&](const PackTake& take, bool press) {
        const auto found = takes_.find(keyOf(take));
        if (found == takes_.end()) {
            return;
        }
        const Measure* measured = &found->second;
        peakDb = std::max(peakDb, measured->peakDb);
        if (press && std::isfinite(measured->loudness)) {
            loudness.push_back(measured->loudness);
        }
    });
    if (loudness.empty()) {
        return level; // nothing to measure: played as recorded
    }
    // The median: a few odd takes (a silent slice, one loud key) move it least. A take used by
    // several keys counts once per key, as it is heard once per key.
    std::sort(loudness.begin(), loudness.end());
    const std::size_t mid = loudness.size() / 2;
    const double median =
        loudness.size() % 2 == 1 ? loudness[mid] : (loudness[mid - 1] + loudness[mid]) / 2.0;
    level.pressLoudness = median;
    double gain = std::clamp(pack_level::kTypingLoudness - median, pack_level::kMaxCutDb,
                             pack_level::kMaxBoostDb);
    if (gain > 0.0 && std::isfinite(peakDb)) {
        gain = std::min(gain, std::max(0.0, pack_level::kPeakCeilingDb - peakDb));
    }
    if (level.clippedFiles > 0) {
        gain = std::min(gain, 0.0); // not louder than it was recorded
    }
    level.gainDb = gain;
    return level;
}

} // namespace kivo
