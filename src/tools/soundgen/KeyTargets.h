#pragma once

// What the typing files must measure (analysis/PressMeasures), set from 366 recorded presses of
// real keyboards: bright enough, never boomy, a switch click and a bottom-out, a tail that rings
// on as a real case does, and five takes that differ as five keys of one keyboard do. The
// generator picks its takes against these ranges and the pack test checks the shipped files
// against them; the contact sheet prints them beside each file's figures.

#include "core/audio/library/SoundNames.h"

#include <array>
#include <limits>

namespace kivo::soundgen {

struct Range {
    double low = -std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();
    bool contains(double v) const { return v >= low && v <= high; }
};

struct PressTargets {
    Range centroidHz;         // 30 ms spectrum
    Range below500;           // power share, 0..1
    Range above8k;            // power share, 0..1
    double maxAttackMs = 0.0; // 10 -> 90 % of the main peak
    double transientWindowMs; // transients are counted this long after the onset
    int minTransients = 2;    // ... at least this many
    int takesWithTransients;  // ... in at least this many takes of the family
    Range l25Db;              // re the envelope peak
    Range l50Db;
    double minD40Ms = 0.0; // main peak to -40 dB
    // No more events in the transient window than real presses hold (ordinary keys 1-3 within
    // 20 ms; space 1-4, enter and backspace 1-5 within 50 ms): a noisy tail must not flutter.
    int maxTransients = 100;
    // A real switch's strike builds up over half a millisecond or more (ordinary keys 0.5-1.8 ms,
    // P10-P90): one that reaches its peak at once sounds like a digital step.
    double minAttackMs = 0.0;
};

// The press's second event (the bottom-out after the click): its distance from the onset and
// its peak-held level re the first, wherever one is found within the transient window.
inline constexpr Range kSecondEventMs{5.0, 20.0};
inline constexpr Range kSecondEventDb{-20.0, -8.0};

// Over the five ordinary keys of a profile.
struct SpreadTargets {
    Range centroidCv{0.10, 0.30};
    Range peakSdDb{1.5, 3.5};
};

// "Crisp, clean mechanical": key_modern_1..5.
inline constexpr PressTargets kModernKey{{3000, 5000}, {0.0, 0.05}, {0.06, 0.20}, 1.0, 20.0, 2, 3,
                                         {-34, -24},   {-42, -32},  45.0,         3,   0.5};
// "Subtle, refined mechanical": key_minimal_1..5, whose mean centroid also lies at least 15 %
// under the modern keys'.
inline constexpr PressTargets kMinimalKey{{2100, 3500}, {0.0, 0.06}, {0.03, 1.0}, 1.5, 20.0, 2, 2,
                                          {-38, -26},   {-46, -34},  40.0,        3,   0.5};
inline constexpr double kMinimalOverModernCentroid = 0.85;
// Space, enter and backspace of either profile: every take shows the stabiliser's extra event,
// each centroid lies under the mean of its profile's ordinary keys.
inline constexpr PressTargets kBigKey{
    {0, std::numeric_limits<double>::infinity()},
    {0.0, 0.15},
    {0.0, 1.0},
    1.5,
    50.0,
    2,
    2,
    {-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()},
    {-42, -30},
    45.0,
    4};
inline constexpr double kSpaceMaxBelow500 = 0.30;
inline constexpr SpreadTargets kKeySpread{};

// ---- What a listener hears (analysis/ListenerMeasures.h) --------------------------------------
// Set from 420 recorded presses. A synthesised press gives itself away in the tail 10-60 ms after
// the onset, where a real one is a noisy, densely resonant body (plate, case, keycap, desk and
// room struck by a broadband impact) and a synthesised one a few steady tones; and in its click,
// which is too clean. Each family's median must lie inside these ranges.

// A real distribution: P10 / P50 / P90.
struct RealSpread {
    double p10;
    double p50;
    double p90;
};

struct HeardTargets {
    Range tonal5;          // share of the tail in its five strongest 21 Hz windows
    Range flux;            // mean frame-to-frame spectral change, 10-60 ms
    Range noiseToToneDb;   // tail noise over its partials
    Range clickFlatnessDb; // 0-10 ms
    Range mfcc2Sd;         // spread of the second mel-cepstral coefficient over the press
};

inline constexpr double kInf = std::numeric_limits<double>::infinity();
// The colour of a real press moves over its life (MFCC-2 SD at least the real P10): a press whose
// colour stays put, its click and its fading ring the same mix, is as synthetic as one that swings.
inline constexpr HeardTargets kPressHeard{
    {0.0, 0.32}, {0.19, kInf}, {3.0, kInf}, {-19.0, -5.0}, {0.59, 1.5}};

// The real figures of all 420 presses, beside which the contact sheet shows ours.
inline constexpr RealSpread kRealTonal5{0.09, 0.18, 0.32};
inline constexpr RealSpread kRealFlux{0.207, 0.221, 0.234};
inline constexpr RealSpread kRealNoiseToToneDb{3.4, 13.4, 40.0};
inline constexpr RealSpread kRealClickFlatnessDb{-18.9, -8.7, -5.1};
inline constexpr RealSpread kRealMfcc2Sd{0.59, 1.00, 1.49};

// One row per typing family: its targets and the real tonal5 of its own kind of key.
struct HeardRow {
    TypingProfile profile;
    KeySoundKind kind;
    HeardTargets targets;
    RealSpread realTonal5;
};

inline constexpr RealSpread kRealKeyTonal5{0.09, 0.18, 0.30};
inline constexpr RealSpread kRealSpaceTonal5{0.13, 0.19, 0.23};
inline constexpr RealSpread kRealEnterTonal5{0.10, 0.24, 0.37};
inline constexpr RealSpread kRealBackTonal5{0.10, 0.26, 0.38};

inline constexpr std::array<HeardRow, 8> kHeardRows{{
    {TypingProfile::modern, KeySoundKind::key, kPressHeard, kRealKeyTonal5},
    {TypingProfile::modern, KeySoundKind::space, kPressHeard, kRealSpaceTonal5},
    {TypingProfile::modern, KeySoundKind::enter, kPressHeard, kRealEnterTonal5},
    {TypingProfile::modern, KeySoundKind::back, kPressHeard, kRealBackTonal5},
    {TypingProfile::minimal, KeySoundKind::key, kPressHeard, kRealKeyTonal5},
    {TypingProfile::minimal, KeySoundKind::space, kPressHeard, kRealSpaceTonal5},
    {TypingProfile::minimal, KeySoundKind::enter, kPressHeard, kRealEnterTonal5},
    {TypingProfile::minimal, KeySoundKind::back, kPressHeard, kRealBackTonal5},
}};

inline constexpr const HeardRow& heardRow(TypingProfile profile, KeySoundKind kind) {
    for (const HeardRow& row : kHeardRows) {
        if (row.profile == profile && row.kind == kind) {
            return row;
        }
    }
    return kHeardRows[0];
}

// Mouse clicks (every mouse file): a snappy, noisy click with a short shell. A click is short,
// so its tail is read 2-20 ms after the onset. One recorded mouse measures tonal5 0.18 and
// click flatness -10 dB.
inline constexpr Range kClickTonal5{0.0, 0.25};
inline constexpr Range kClickFlatnessDb{-19.0, kInf};
inline constexpr double kRealMouseTonal5 = 0.18;
inline constexpr double kRealMouseFlatnessDb = -10.0;

// Typing and mouse files alike: the share of a file's power above 12 kHz. Most of the real
// recordings are lossy-coded and hold little there; a synthesised impact and its air reach 24 kHz.
inline constexpr double kMaxShareAbove12k = 0.025;

// ---- Key releases ----------------------------------------------------------------------------
// Set from 50 recorded releases (26 buckling-spring keys, 24 from 6 mechanical packs), P10-P90
// (P50 in the comments): a release is darker and softer than its press, at about its level or
// below. Every built-in release take lies inside these ranges, under its press's 30 ms centroid
// and with a slower rise than its press.
struct ReleaseTargets {
    Range peakRePressDb;    // envelope peak re the same key's press (-3.0)
    Range centroidHz;       // 30 ms spectrum (2.5 kHz)
    Range attackMs;         // 10 -> 90 % of the main peak (2.0)
    Range d20Ms;            // main peak to -20 dB (15.1)
    Range transientsIn20Ms; // (2)
};
inline constexpr ReleaseTargets kRelease{
    {-16.5, 2.1}, {1800, 3400}, {0.6, 6.2}, {8.9, 27.5}, {1, 2}};

} // namespace kivo::soundgen
