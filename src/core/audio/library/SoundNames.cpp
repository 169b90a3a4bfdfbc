#include "core/audio/library/SoundNames.h"

#include <array>

namespace kivo {

namespace {

constexpr std::array<std::string_view, 10> kTickNames = {
    "__tick_metallic",     "__tick_soft",
    "__tick_crisp",        "__tick_tactile",
    "__tick_premium",      "__tick_soft_bass",
    "__tick_warm",         "__tick_deep_tactile",
    "__tick_premium_bass", "__tick_soft_mechanical",
};

constexpr std::array<std::string_view, 2> kProfileKeys = {"modern", "minimal"};
constexpr std::array<std::string_view, 8> kMouseKeys = {
    "standard", "soft", "mechanical", "premium", "silent", "crisp", "minimal", "modern"};
constexpr std::array<std::string_view, 8> kGestureKeys = {
    "soft", "air", "modern", "glass", "minimal", "futuristic", "macos", "premium"};

// Sample names, spelled out so that every returned view points at a literal.
constexpr std::array<std::string_view, 11> kTypingModern = {
    "key_modern_1",   "key_modern_2",   "key_modern_3",   "key_modern_4",
    "key_modern_5",   "space_modern_1", "space_modern_2", "enter_modern_1",
    "enter_modern_2", "back_modern_1",  "back_modern_2"};
constexpr std::array<std::string_view, 11> kTypingMinimal = {
    "key_minimal_1",   "key_minimal_2",   "key_minimal_3",   "key_minimal_4",
    "key_minimal_5",   "space_minimal_1", "space_minimal_2", "enter_minimal_1",
    "enter_minimal_2", "back_minimal_1",  "back_minimal_2"};
constexpr std::array<std::span<const std::string_view>, 2> kTypingNames = {kTypingModern,
                                                                           kTypingMinimal};
// The release of each take above, in the same order: its name with "_release" appended.
constexpr std::array<std::string_view, 22> kTypingReleases = {
    "key_modern_1_release",    "key_modern_2_release",    "key_modern_3_release",
    "key_modern_4_release",    "key_modern_5_release",    "space_modern_1_release",
    "space_modern_2_release",  "enter_modern_1_release",  "enter_modern_2_release",
    "back_modern_1_release",   "back_modern_2_release",   "key_minimal_1_release",
    "key_minimal_2_release",   "key_minimal_3_release",   "key_minimal_4_release",
    "key_minimal_5_release",   "space_minimal_1_release", "space_minimal_2_release",
    "enter_minimal_1_release", "enter_minimal_2_release", "back_minimal_1_release",
    "back_minimal_2_release"};
static_assert(kTypingReleases.size() == kTypingModern.size() + kTypingMinimal.size());
// Per theme: click 1, click 2, double-click, right-click.
constexpr std::array<std::array<std::string_view, 4>, 8> kMouseNames = {{
    {"mclick_standard_1", "mclick_standard_2", "mdouble_standard", "mright_standard"},
    {"mclick_soft_1", "mclick_soft_2", "mdouble_soft", "mright_soft"},
    {"mclick_mechanical_1", "mclick_mechanical_2", "mdouble_mechanical", "mright_mechanical"},
    {"mclick_premium_1", "mclick_premium_2", "mdouble_premium", "mright_premium"},
    {"mclick_silent_1", "mclick_silent_2", "mdouble_silent", "mright_silent"},
    {"mclick_crisp_1", "mclick_crisp_2", "mdouble_crisp", "mright_crisp"},
    {"mclick_minimal_1", "mclick_minimal_2", "mdouble_minimal", "mright_minimal"},
    {"mclick_modern_1", "mclick_modern_2", "mdouble_modern", "mright_modern"},
}};
constexpr std::array<std::string_view, 32> kGestureNames = {
    "gesture_soft_left",        "gesture_soft_right",    "gesture_soft_up",
    "gesture_soft_down",        "gesture_air_left",      "gesture_air_right",
    "gesture_air_up",           "gesture_air_down",      "gesture_modern_left",
    "gesture_modern_right",     "gesture_modern_up",     "gesture_modern_down",
    "gesture_glass_left",       "gesture_glass_right",   "gesture_glass_up",
    "gesture_glass_down",       "gesture_minimal_left",  "gesture_minimal_right",
    "gesture_minimal_up",       "gesture_minimal_down",  "gesture_futuristic_left",
    "gesture_futuristic_right", "gesture_futuristic_up", "gesture_futuristic_down",
    "gesture_macos_left",       "gesture_macos_right",   "gesture_macos_up",
    "gesture_macos_down",       "gesture_premium_left",  "gesture_premium_right",
    "gesture_premium_up",       "gesture_premium_down",
};
constexpr std::array<std::string_view, 3> kDragNames = {kDragStartSample, kDragDropSample,
                                                        kDragLoopSample};

// Offsets of each kind's first variant inside a profile's 11 names.
constexpr std::array<int, 4> kKindOffset = {0, 5, 7, 9};
constexpr std::array<int, 4> kKindVariants = {5, 2, 2, 2};
constexpr std::array<std::string_view, 4> kKindTokens = {"key", "space", "enter", "back"};

constexpr std::size_t kLaunchCount = 10 + kTypingModern.size() + kTypingMinimal.size() +
                                     kMouseNames.size() * 4 + kDragNames.size() +
                                     kGestureNames.size();

} // namespace

std::string_view sampleName(Voice voice) {
    return rawValue(voice);
}

std::string_view sampleName(HapticTickSound tick) {
    return kTickNames[caseIndex(tick)];
}

std::string_view token(KeySoundKind kind) {
    return kKindTokens[caseIndex(kind)];
}
int variantCount(KeySoundKind kind) {
    return kKindVariants[caseIndex(kind)];
}

std::string_view sampleKey(TypingProfile profile) {
    return kProfileKeys[caseIndex(profile)];
}

TypingTake typingTake(TypingProfile profile, KeyCode code, Random& random) {
    const auto kind = caseIndex(keySoundKind(code));
    const int variant = random.uniformInt(1, kKindVariants[kind]);
    return static_cast<TypingTake>(caseIndex(profile) * kTypingModern.size() +
                                   static_cast<std::size_t>(kKindOffset[kind] + variant - 1));
}

std::string_view sampleName(TypingTake take) {
    return kTypingNames[take / kTypingModern.size()][take % kTypingModern.size()];
}

std::string_view releaseSampleName(TypingTake take) {
    return kTypingReleases[take];
}

std::string_view sampleName(TypingProfile profile, KeyCode code, Random& random) {
    return sampleName(typingTake(profile, code, random));
}

std::span<const std::string_view> allReleaseSampleNames() {
    return kTypingReleases;
}

std::span<const std::string_view> allSampleNames(TypingProfile profile) {
    return kTypingNames[caseIndex(profile)];
}

std::string_view sampleKey(MouseTheme theme) {
    return kMouseKeys[caseIndex(theme)];
}
std::string_view clickSampleName(MouseTheme theme, Random& random) {
    return kMouseNames[caseIndex(theme)]
                      [static_cast<std::size_t>(random.uniformInt(0, kMouseClickVariants - 1))];
}
std::string_view previewSampleName(MouseTheme theme) {
    return kMouseNames[caseIndex(theme)][0];
}
std::string_view doubleClickSampleName(MouseTheme theme) {
    return kMouseNames[caseIndex(theme)][2];
}
std::string_view rightClickSampleName(MouseTheme theme) {
    return kMouseNames[caseIndex(theme)][3];
}
std::span<const std::string_view> allSampleNames(MouseTheme theme) {
    return kMouseNames[caseIndex(theme)];
}

std::string_view sampleKey(GestureTheme theme) {
    return kGestureKeys[caseIndex(theme)];
}
std::string_view sampleName(GestureTheme theme, GestureDirection direction) {
    return kGestureNames[caseIndex(theme) * 4 + caseIndex(direction)];
}
std::span<const std::string_view> allGestureSampleNames() {
    return kGestureNames;
}

std::span<const std::string_view> dragSampleNames() {
    return kDragNames;
}

std::span<const std::string_view> launchSampleList() {
    // Put together once from the tables, at first use (thread-safe static initialisation), in
    // its five batches; every entry points at a literal.
    static const std::array<std::string_view, kLaunchCount> list = [] {
        std::array<std::string_view, kLaunchCount> names{};
        std::size_t at = 0;
        const auto append = [&](std::span<const std::string_view> batch) {
            for (std::string_view name : batch) {
                names.at(at++) = name;
            }
        };
        for (Voice voice : allCases<Voice>()) {
            names.at(at++) = sampleName(voice);
        }
        for (TypingProfile profile : allCases<TypingProfile>()) {
            append(allSampleNames(profile));
        }
        for (MouseTheme theme : allCases<MouseTheme>()) {
            append(allSampleNames(theme));
        }
        append(kDragNames);
        append(kGestureNames);
        return names;
    }();
    return list;
}

} // namespace kivo
