// Guards the sound vocabulary: raw values that are persisted, and the sample names that must
// match the shipped files exactly.
#include "core/settings/Catalog.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kivo {
namespace {

TEST(Catalog, RawValueMatchingIsExactAndCaseSensitive) {
    EXPECT_EQ(fromRawValue<Voice>("Wub"), Voice::wub);
    EXPECT_EQ(fromRawValue<HapticTickSound>("Metallic Tick"), HapticTickSound::metallic);
    EXPECT_EQ(fromRawValue<Voice>("wub"), std::nullopt);
    EXPECT_EQ(fromRawValue<HapticTickSound>("metallic tick"), std::nullopt);
    EXPECT_EQ(fromRawValue<HapticTickSound>("Metallic tick"), std::nullopt);
    EXPECT_EQ(fromRawValue<HapticTickSound>("Metallic Tick "), std::nullopt);
    EXPECT_EQ(fromRawValue<GestureTheme>("macOS-inspired"), GestureTheme::macos);
    EXPECT_EQ(fromRawValue<TypingProfile>("Minimal Mechanical"), TypingProfile::minimal);
}

TEST(Catalog, EveryStringCaseRoundTripsThroughItsRawValue) {
    for (Voice v : allCases<Voice>())
        EXPECT_EQ(fromRawValue<Voice>(rawValue(v)), v);
    for (HapticTickSound t : allCases<HapticTickSound>())
        EXPECT_EQ(fromRawValue<HapticTickSound>(rawValue(t)), t);
    for (MouseTheme m : allCases<MouseTheme>())
        EXPECT_EQ(fromRawValue<MouseTheme>(rawValue(m)), m);
    for (GestureTheme g : allCases<GestureTheme>())
        EXPECT_EQ(fromRawValue<GestureTheme>(rawValue(g)), g);
    EXPECT_EQ(allCases<Voice>().size(), 10U);
    EXPECT_EQ(allCases<HapticTickSound>().size(), 10U);
    EXPECT_EQ(allCases<MouseTheme>().size(), 8U);
    EXPECT_EQ(allCases<GestureTheme>().size(), 8U);
    EXPECT_EQ(allCases<SoundCategory>().size(), kSoundCategoryCount);
}

TEST(Catalog, HapticPatternFromInteger) {
    EXPECT_EQ(hapticPatternFromRawValue(2), HapticPattern::levelChange);
    EXPECT_EQ(hapticPatternFromRawValue(0), HapticPattern::generic);
    EXPECT_EQ(hapticPatternFromRawValue(3), std::nullopt);
    EXPECT_EQ(hapticPatternFromRawValue(-1), std::nullopt);
}

TEST(Catalog, KeyCodesSelectTheirKind) {
    struct Row {
        std::int64_t code;
        KeySoundKind kind;
    };
    for (Row row :
         {Row{36, KeySoundKind::enter}, Row{76, KeySoundKind::enter}, Row{49, KeySoundKind::space},
          Row{51, KeySoundKind::back}, Row{0, KeySoundKind::key}, Row{-1, KeySoundKind::key},
          Row{50, KeySoundKind::key}}) {
        EXPECT_EQ(keySoundKind(row.code), row.kind) << row.code;
    }
    Random random(7);
    EXPECT_EQ(sampleName(TypingProfile::modern, 76, random).substr(0, 13), "enter_modern_");
}

TEST(Catalog, RandomKeyVariantsCoverAllFive) {
    Random random(42);
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        seen.emplace(sampleName(TypingProfile::modern, 0, random));
    }
    EXPECT_EQ(seen, (std::set<std::string>{"key_modern_1", "key_modern_2", "key_modern_3",
                                           "key_modern_4", "key_modern_5"}));
}

TEST(Catalog, SampleNameLists) {
    const auto minimal = allSampleNames(TypingProfile::minimal);
    ASSERT_EQ(minimal.size(), 11U);
    EXPECT_EQ(minimal.back(), "back_minimal_2");
    EXPECT_EQ(minimal.front(), "key_minimal_1");

    const auto gestures = allGestureSampleNames();
    ASSERT_EQ(gestures.size(), 32U);
    EXPECT_EQ(gestures[4], "gesture_air_left");
    EXPECT_EQ(gestures.back(), "gesture_premium_down");
    EXPECT_EQ(sampleName(GestureTheme::macos, GestureDirection::up), "gesture_macos_up");
    EXPECT_EQ(sampleName(GestureTheme::futuristic, GestureDirection::left),
              "gesture_futuristic_left");

    const auto mouse = allSampleNames(MouseTheme::modern);
    ASSERT_EQ(mouse.size(), 4U);
    EXPECT_EQ(mouse[0], "mclick_modern_1");
    EXPECT_EQ(mouse[2], "mdouble_modern");
    EXPECT_EQ(mouse[3], "mright_modern");
    EXPECT_EQ(previewSampleName(MouseTheme::soft), "mclick_soft_1");
}

TEST(Catalog, LaunchListHas99UniqueFileNamesAndNoTicks) {
    const auto list = launchSampleList();
    ASSERT_EQ(list.size(), 99U);
    std::set<std::string_view> unique(list.begin(), list.end());
    EXPECT_EQ(unique.size(), 99U);
    for (auto name : list) {
        EXPECT_NE(name.substr(0, 7), "__tick_") << name;
    }
    EXPECT_EQ(list[0], "Wub");
    EXPECT_EQ(list[10], "key_modern_1");
    EXPECT_EQ(list[32], "mclick_standard_1");
    EXPECT_EQ(list[64], "drag_start");
    EXPECT_EQ(list[67], "gesture_soft_left");
    EXPECT_EQ(list[98], "gesture_premium_down");
    for (HapticTickSound t : allCases<HapticTickSound>()) {
        EXPECT_EQ(sampleName(t).substr(0, 7), "__tick_");
    }
}

} // namespace
} // namespace kivo
