// Guards the names the player plays against the shipped files: every name a choice can play is
// a shipped file loaded at launch (or a synthesised tick), every launch name is one shipped
// file, once, and the random variant choices reach every variant.
#include "core/audio/library/SoundNames.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kivo {
namespace {

// Every name a setting's choice can play, except the synthesised ticks.
std::set<std::string_view> everyFileNameAChoiceCanPlay() {
    std::set<std::string_view> names;
    for (Voice voice : allCases<Voice>()) {
        names.insert(sampleName(voice));
    }
    for (TypingProfile profile : allCases<TypingProfile>()) {
        names.insert(allSampleNames(profile).begin(), allSampleNames(profile).end());
    }
    for (MouseTheme theme : allCases<MouseTheme>()) {
        names.insert(allSampleNames(theme).begin(), allSampleNames(theme).end());
        names.insert(previewSampleName(theme));
        names.insert(doubleClickSampleName(theme));
        names.insert(rightClickSampleName(theme));
    }
    for (GestureTheme theme : allCases<GestureTheme>()) {
        for (GestureDirection direction : allCases<GestureDirection>()) {
            names.insert(sampleName(theme, direction));
        }
    }
    names.insert(dragSampleNames().begin(), dragSampleNames().end());
    return names;
}

TEST(SoundNames, EveryLoadedNameIsOneShippedFileOnceAndEveryShippedFileIsLoaded) {
    const std::filesystem::path sounds = std::filesystem::path(KIVO_RESOURCE_DIR) / "Sounds";
    std::set<std::string> shipped;
    for (const auto& entry : std::filesystem::directory_iterator(sounds)) {
        if (entry.path().extension() == ".wav") {
            shipped.insert(entry.path().stem().string());
        }
    }
    std::map<std::string, int> launched;
    for (std::string_view name : launchSampleList()) {
        ++launched[std::string(name)];
    }
    for (const auto& [name, times] : launched) {
        EXPECT_EQ(times, 1) << name << " is loaded " << times << " times";
        EXPECT_EQ(shipped.count(name), 1U) << name << " is no shipped file";
    }
    // The key-release takes of the built-in profiles are loaded apart, when release sounds are
    // first asked of them: each is the release of one typing take (kivo-soundgen's
    // ReleaseNames.h), in take order, a shipped file, and none is in the launch list.
    std::vector<std::string> expectedReleases;
    for (TypingProfile profile : allCases<TypingProfile>()) {
        for (std::string_view press : allSampleNames(profile)) {
            expectedReleases.push_back(std::string(press) + "_release");
        }
    }
    const auto releases = allReleaseSampleNames();
    ASSERT_EQ(releases.size(), expectedReleases.size());
    for (std::size_t take = 0; take < releases.size(); ++take) {
        EXPECT_EQ(releases[take], expectedReleases[take]);
        EXPECT_EQ(releaseSampleName(static_cast<TypingTake>(take)), releases[take]);
        EXPECT_EQ(std::string(releaseSampleName(static_cast<TypingTake>(take))),
                  std::string(sampleName(static_cast<TypingTake>(take))) + "_release");
        EXPECT_EQ(shipped.count(std::string(releases[take])), 1U)
            << releases[take] << " is no shipped file";
        EXPECT_EQ(launched.count(std::string(releases[take])), 0U) << releases[take];
    }
    const std::set<std::string> released(expectedReleases.begin(), expectedReleases.end());
    for (const std::string& name : shipped) {
        EXPECT_TRUE(released.count(name) == 1U || launched.count(name) == 1U)
            << name << ".wav is shipped but never loaded";
    }
}

TEST(SoundNames, WhatAChoiceCanPlayIsLoadedAtLaunchAndTicksAreSynthesised) {
    const auto list = launchSampleList();
    const std::set<std::string_view> launched(list.begin(), list.end());
    EXPECT_EQ(everyFileNameAChoiceCanPlay(), launched);
    std::set<std::string_view> ticks;
    for (HapticTickSound tick : allCases<HapticTickSound>()) {
        EXPECT_EQ(sampleName(tick).substr(0, kSynthesisedTickPrefix.size()),
                  kSynthesisedTickPrefix);
        EXPECT_EQ(launched.count(sampleName(tick)), 0U) << sampleName(tick);
        ticks.insert(sampleName(tick));
    }
    EXPECT_EQ(ticks.size(), allCases<HapticTickSound>().size()) << "two ticks share a buffer";
}

TEST(SoundNames, NamesAreBuiltFromEachChoicesKey) {
    for (TypingProfile profile : allCases<TypingProfile>()) {
        std::vector<std::string> expected;
        for (KeySoundKind kind :
             {KeySoundKind::key, KeySoundKind::space, KeySoundKind::enter, KeySoundKind::back}) {
            for (int n = 1; n <= variantCount(kind); ++n) {
                expected.push_back(std::string(token(kind)) + "_" +
                                   std::string(sampleKey(profile)) + "_" + std::to_string(n));
            }
        }
        const auto names = allSampleNames(profile);
        EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()), expected);
    }
    for (MouseTheme theme : allCases<MouseTheme>()) {
        const std::string key(sampleKey(theme));
        const auto names = allSampleNames(theme);
        EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()),
                  (std::vector<std::string>{"mclick_" + key + "_1", "mclick_" + key + "_2",
                                            "mdouble_" + key, "mright_" + key}));
        EXPECT_EQ(previewSampleName(theme), names[0]);
    }
    for (GestureTheme theme : allCases<GestureTheme>()) {
        for (GestureDirection direction : allCases<GestureDirection>()) {
            EXPECT_EQ(sampleName(theme, direction), "gesture_" + std::string(sampleKey(theme)) +
                                                        "_" + std::string(rawValue(direction)));
        }
    }
    // The theme's file key is not its shown name.
    EXPECT_EQ(sampleName(GestureTheme::macos, GestureDirection::up), "gesture_macos_up");
}

TEST(SoundNames, KeyCodesSelectTheirKind) {
    Random random(7);
    EXPECT_EQ(sampleName(TypingProfile::modern, KEY_KPENTER, random).substr(0, 13),
              "enter_modern_");
    EXPECT_EQ(sampleName(TypingProfile::minimal, KEY_BACKSPACE, random).substr(0, 13),
              "back_minimal_");
}

TEST(SoundNames, RandomVariantsReachEveryVariant) {
    Random random(42);
    std::set<std::string_view> keys;
    std::set<std::string_view> clicks;
    for (int i = 0; i < 200; ++i) {
        keys.insert(sampleName(TypingProfile::modern, KEY_A, random));
        clicks.insert(clickSampleName(MouseTheme::crisp, random));
    }
    const auto modern = allSampleNames(TypingProfile::modern);
    EXPECT_EQ(keys, (std::set<std::string_view>(modern.begin(),
                                                modern.begin() + variantCount(KeySoundKind::key))));
    EXPECT_EQ(clicks, (std::set<std::string_view>{"mclick_crisp_1", "mclick_crisp_2"}));
}

} // namespace
} // namespace kivo
