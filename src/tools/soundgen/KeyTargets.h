#pragma once

// What the typing files must measure (analysis/PressMeasures), set from 366 recorded presses of
// real keyboards: bright enough, never boomy, a switch click and a bottom-out, a tail that rings
// on as a real case does, and five takes that differ as five keys of one keyboard do. The
// generator picks its takes against these ranges and the pack test checks the shipped files
// against them; the contact sheet prints them beside each file's figures.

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
                                         {-34, -24},   {-42, -32},  45.0};
// "Subtle, refined mechanical": key_minimal_1..5, whose mean centroid also lies at least 15 %
// under the modern keys'.
inline constexpr PressTargets kMinimalKey{{2100, 3500}, {0.0, 0.06}, {0.03, 1.0}, 1.5, 20.0, 2, 2,
                                          {-38, -26},   {-46, -34},  40.0};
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
    45.0};
inline constexpr double kSpaceMaxBelow500 = 0.30;
inline constexpr SpreadTargets kKeySpread{};

} // namespace kivo::soundgen
