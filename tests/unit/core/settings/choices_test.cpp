// Guards the persisted raw values: matching is exact, and every case reads back from what it
// writes, so a stored choice never loads as another one.
#include "core/settings/Choices.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kivo {
namespace {

TEST(Choices, RawValueMatchingIsExactAndCaseSensitive) {
    EXPECT_EQ(fromRawValue<Voice>("Wub"), Voice::wub);
    EXPECT_EQ(fromRawValue<HapticTickSound>("Metallic Tick"), HapticTickSound::metallic);
    EXPECT_EQ(fromRawValue<GestureTheme>("macOS-inspired"), GestureTheme::macos);
    EXPECT_EQ(fromRawValue<TypingProfile>("Minimal Mechanical"), TypingProfile::minimal);
    for (std::string_view near : {"wub", "WUB", " Wub", "Wub ", "Deep", ""}) {
        EXPECT_EQ(fromRawValue<Voice>(near), std::nullopt) << near;
    }
    for (std::string_view near : {"metallic tick", "Metallic tick", "Metallic Tick "}) {
        EXPECT_EQ(fromRawValue<HapticTickSound>(near), std::nullopt) << near;
    }
}

template <typename E> void expectRoundTripsAndDistinct() {
    std::set<std::string_view> raws;
    std::size_t index = 0;
    for (E value : allCases<E>()) {
        EXPECT_EQ(caseIndex(value), index++) << "allCases is in declaration order";
        EXPECT_EQ(fromRawValue<E>(rawValue(value)), value) << rawValue(value);
        EXPECT_TRUE(raws.insert(rawValue(value)).second) << "raw value twice: " << rawValue(value);
    }
}

TEST(Choices, EveryStringCaseRoundTripsThroughItsOwnRawValue) {
    expectRoundTripsAndDistinct<SoundCategory>();
    expectRoundTripsAndDistinct<Voice>();
    expectRoundTripsAndDistinct<HapticTickSound>();
    expectRoundTripsAndDistinct<TypingProfile>();
    expectRoundTripsAndDistinct<MouseTheme>();
    expectRoundTripsAndDistinct<GestureTheme>();
    expectRoundTripsAndDistinct<GestureDirection>();
    EXPECT_EQ(allCases<SoundCategory>().size(), kSoundCategoryCount);
}

TEST(Choices, HapticPatternFromInteger) {
    for (HapticPattern pattern : allCases<HapticPattern>()) {
        EXPECT_EQ(hapticPatternFromRawValue(rawValue(pattern)), pattern);
    }
    EXPECT_EQ(hapticPatternFromRawValue(2), HapticPattern::levelChange);
    EXPECT_EQ(hapticPatternFromRawValue(3), std::nullopt);
    EXPECT_EQ(hapticPatternFromRawValue(-1), std::nullopt);
}

} // namespace
} // namespace kivo
