#include "core/soundpack/PackLevel.h"

#include "core/audio/analysis/Loudness.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kivo {

namespace {

// Frames [start, start + count) of the channels averaged into mono (the player's downmix).
std::vector<float> monoMix(const PcmBuffer& sound, const std::optional<PackSlice>& slice) {
    const auto total = static_cast<std::int64_t>(sound.frameLength);
    std::int64_t start = 0;
    std::int64_t count = total;
    if (slice) {
        const double rate = sound.format.sampleRate;
        start = std::clamp<std::int64_t>(std::llround(slice->startMs * rate / 1000.0), 0, total);
        count = std::clamp<std::int64_t>(std::llround(slice->durationMs * rate / 1000.0), 0,
                                         total - start);
    }
    std::vector<float> mono(static_cast<std::size_t>(count), 0.0F);
    if (sound.channels.empty()) {
        return mono;
    }
    const float share = 1.0F / static_cast<float>(sound.channels.size());
    for (const std::vector<float>& channel : sound.channels) {
        for (std::size_t i = 0; i < mono.size(); ++i) {
            mono[i] += channel[static_cast<std::size_t>(start) + i] * share;
        }
    }
    return mono;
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
        const std::vector<float> mono = monoMix(sound, take.slice);
        float peak = 0.0F;
        for (const float x : mono) {
            peak = std::max(peak, std::fabs(x));
        }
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
