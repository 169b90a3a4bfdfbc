#pragma once

// How loud a keyboard sound pack's key presses are, and the gain that brings them to the level
// the built-in typing profiles are made at, so that switching packs (or back to Built-in) keeps
// the typing volume meaning the same loudness. Measured once, at import, on the decoded files
// (PackFolder.h); the gain is applied at play time to the pack's presses and releases alike,
// on top of the typing volume and the key gain.
//
// Threads: none of its own; a meter is filled on one thread (the importer's or the loader's).

#include "core/audio/library/PcmBuffer.h"
#include "core/soundpack/PackModel.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <tuple>

namespace kivo {

namespace pack_level {
// The built-in profiles' key presses: M400 loudness, LUFS (the pack test holds every shipped
// typing take to it, tests/sounds/PackExpectations.h).
inline constexpr double kTypingLoudness = -31.0;
// A pack is brought at most this much down or up. Cutting is always safe; boosting past +12 dB
// would mostly raise a quiet recording's noise.
inline constexpr double kMaxCutDb = -30.0;
inline constexpr double kMaxBoostDb = 12.0;
// A boost stops where the pack's loudest press or release would reach the safety limiter's
// ceiling (AudioEngine: −1 dBFS) on its own.
inline constexpr double kPeakCeilingDb = -1.0;
// A file clips where one of its channels holds this many samples in a row at full scale (of
// any integer format, and 1.0 of a float one): a flat top the recording cut off. One full-scale
// sample is a peak, not clipping.
inline constexpr float kFullScale = 0.999F;
inline constexpr std::size_t kClippedRun = 3;
} // namespace pack_level

struct PackLevel {
    // The median M400 loudness of the pack's press takes, LUFS; none when no press take holds
    // sound loud enough to measure.
    std::optional<double> pressLoudness;
    // The gain that brings the presses to pack_level::kTypingLoudness, within the cut and boost
    // limits and the peak ceiling; never above 0 dB for a pack whose files clip.
    double gainDb = 0.0;
    std::size_t clippedFiles = 0; // sound files that clip
    friend bool operator==(const PackLevel&, const PackLevel&) = default;
};

// Collects the measures of a pack's files one decoded file at a time (nothing of a file is
// kept), then gives the pack's level for the takes that are left after the broken ones.
class PackLevelMeter {
public:
    // `file` decoded at its own rate and channels, and every take of the model that uses it.
    void addFile(const std::string& name, const PcmBuffer& sound, const PackModel& model);
    // The level of the takes of `model` that were measured (a take of a file never added counts
    // for nothing).
    PackLevel level(const PackModel& model) const;

private:
    struct Measure {
        double loudness; // LUFS M400; −infinity for silence
        double peakDb;   // sample peak of the mono mix
    };
    // A take's file and slice (start and length in ms, −1 for the whole file).
    using TakeKey = std::tuple<std::string, double, double>;
    static TakeKey keyOf(const PackTake& take);

    std::map<TakeKey, Measure> takes_;
    std::size_t clippedFiles_ = 0;
};

} // namespace kivo
