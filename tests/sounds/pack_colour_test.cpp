// Guards that each sound is the colour its caption promises: "deep" voices really low,
// "sharp" ones really high, the space bar below the letters, "Subtle" below "Crisp", and
// swipes that rise when the hand goes up and fall when it goes down.
#include "ShippedPack.h"
#include "app/ChoiceTexts.h"
#include "core/audio/analysis/Centroid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace kivo::soundpack_test {
namespace {

using namespace kivo::analysis;

double centroidOf(std::string_view name) {
    return spectralCentroid(packFile(name).samples, kRate);
}

double meanCentroid(std::span<const std::string_view> names) {
    double sum = 0.0;
    for (std::string_view n : names) {
        sum += centroidOf(n);
    }
    return sum / static_cast<double>(names.size());
}

TEST(SoundPack, EachScrollVoiceSitsInItsBand) {
    struct Band {
        Voice voice;
        double lowHz, highHz;
    };
    const Band bands[] = {
        {Voice::wub, 200, 450},   {Voice::vyl, 4000, 12000}, {Voice::glu, 900, 1500},
        {Voice::dib, 2500, 4000}, {Voice::plo, 150, 350},    {Voice::tok, 1800, 2800},
        {Voice::rub, 500, 900},   {Voice::fel, 600, 1100},   {Voice::pil, 120, 300},
        {Voice::mut, 1800, 2800},
    };
    for (const Band& b : bands) {
        SCOPED_TRACE(std::string(choiceText(b.voice).subtitle));
        const double cp = centroidOf(sampleName(b.voice));
        EXPECT_GE(cp, b.lowHz);
        EXPECT_LE(cp, b.highHz);
    }
}

TEST(SoundPack, DeepVoicesLieWellBelowSharpOnes) {
    const double deepest = std::max({centroidOf("Wub"), centroidOf("Plo"), centroidOf("Pil")});
    const double sharpest = std::min(centroidOf("Vyl"), centroidOf("Dib"));
    EXPECT_LE(deepest * 4.0, sharpest);
}

TEST(SoundPack, LargerKeysAreLowerAndSubtleIsBelowCrisp) {
    for (TypingProfile p : allCases<TypingProfile>()) {
        SCOPED_TRACE(std::string(rawValue(p)));
        const auto names = allSampleNames(p); // key 1-5, space 1-2, enter 1-2, back 1-2
        const double key = meanCentroid(names.subspan(0, 5));
        EXPECT_LE(meanCentroid(names.subspan(5, 2)) / key, 0.8); // space
        EXPECT_LT(meanCentroid(names.subspan(7, 2)), key);       // enter
        EXPECT_LT(meanCentroid(names.subspan(9, 2)), key);       // back
    }
    // Real subtle keys are not dull: 15 % under the crisp ones is enough to hear the difference.
    const double crisp = meanCentroid(allSampleNames(TypingProfile::modern).subspan(0, 5));
    const double subtle = meanCentroid(allSampleNames(TypingProfile::minimal).subspan(0, 5));
    EXPECT_LE(subtle / crisp, 0.85);
}

TEST(SoundPack, MouseThemesOrderByBrightness) {
    const auto clicks = [](MouseTheme m) { return meanCentroid(allSampleNames(m).subspan(0, 2)); };
    const double neutral = clicks(MouseTheme::standard);
    EXPECT_LT(clicks(MouseTheme::soft) * 1.5, neutral);    // "Gentle, rounded"
    EXPECT_LT(clicks(MouseTheme::premium) * 1.5, neutral); // "Full, refined"
    EXPECT_GT(clicks(MouseTheme::crisp), neutral * 1.5);   // "Bright, sharp"
    EXPECT_GT(clicks(MouseTheme::silent), neutral * 1.5);  // "Barely-there tick"
    // A right-click is the same switch under a lower shell.
    for (MouseTheme m : allCases<MouseTheme>()) {
        SCOPED_TRACE(std::string(rawValue(m)));
        EXPECT_LT(centroidOf(rightClickSampleName(m)), clicks(m));
    }
}

TEST(SoundPack, SwipeThemesOrderByBrightness) {
    const auto theme = [](GestureTheme g) {
        double sum = 0.0;
        for (GestureDirection d : allCases<GestureDirection>()) {
            sum += centroidOf(sampleName(g, d));
        }
        return sum / 4.0;
    };
    const double glass = theme(GestureTheme::glass); // "Bright glassy shimmer"
    for (GestureTheme g : allCases<GestureTheme>()) {
        if (g != GestureTheme::glass) {
            EXPECT_GT(glass, theme(g) * 1.2) << rawValue(g);
        }
    }
    EXPECT_LT(theme(GestureTheme::soft), theme(GestureTheme::modern)); // "Gentle low swoosh"
    EXPECT_LT(theme(GestureTheme::modern), theme(GestureTheme::air));  // "Airy, breathy"
}

// r = centroid of the last third over that of the first third.
TEST(SoundPack, SwipesMoveInTheirDirection) {
    struct Range {
        GestureDirection direction;
        double low, high;
    };
    const Range ranges[] = {
        {GestureDirection::up, 1.75, 100.0},
        {GestureDirection::right, 1.25, 1.70},
        {GestureDirection::left, 0.60, 0.82},
        {GestureDirection::down, 0.0, 0.60},
    };
    for (GestureTheme g : allCases<GestureTheme>()) {
        for (const Range& r : ranges) {
            const std::string name(sampleName(g, r.direction));
            SCOPED_TRACE(name);
            const std::span<const float> x(packFile(name).samples);
            const std::size_t third = x.size() / 3;
            const double ratio =
                spectralCentroid(x.last(third), kRate) / spectralCentroid(x.first(third), kRate);
            EXPECT_GE(ratio, r.low);
            EXPECT_LE(ratio, r.high);
        }
    }
}

} // namespace
} // namespace kivo::soundpack_test
