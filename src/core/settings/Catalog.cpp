#include "core/settings/Catalog.h"

namespace kivo {

namespace {

template <typename E> struct Named {
    E value;
    std::string_view raw;
    std::string_view text1; // label, sample name or sample key, per table
    std::string_view subtitle;
};

constexpr std::array<Named<SoundCategory>, 6> kCategories = {{
    {SoundCategory::scroll, "scroll", {}, {}},
    {SoundCategory::typing, "typing", {}, {}},
    {SoundCategory::mouse, "mouse", {}, {}},
    {SoundCategory::drag, "drag", {}, {}},
    {SoundCategory::gesture, "gesture", {}, {}},
    {SoundCategory::hapticTick, "hapticTick", {}, {}},
}};
constexpr std::array<Named<Voice>, 10> kVoices = {{
    {Voice::wub, "Wub", "Deep", "Deep woody klonk"},
    {Voice::vyl, "Vyl", "Sharp", "Sharp vinyl tick"},
    {Voice::glu, "Glu", "Smooth", "Rounded blip"},
    {Voice::dib, "Dib", "Crisp", "Small crisp dib"},
    {Voice::plo, "Plo", "Heavy", "Low plosive thunk"},
    {Voice::tok, "Tok", "Mechanical", "Toothy mechanical tock"},
    {Voice::rub, "Rub", "Tactile", "Rubbery detent"},
    {Voice::fel, "Fel", "Soft", "Soft felt tap"},
    {Voice::pil, "Pil", "Cushioned", "Pillowy thud"},
    {Voice::mut, "Mut", "Minimal", "Muted gentle tick"},
}};
constexpr std::array<Named<HapticTickSound>, 10> kTicks = {{
    {HapticTickSound::metallic, "Metallic Tick", "__tick_metallic", "Bright struck metal"},
    {HapticTickSound::soft, "Soft Tick", "__tick_soft", "Rounded, understated"},
    {HapticTickSound::crisp, "Crisp Tick", "__tick_crisp", "Fast, dry and precise"},
    {HapticTickSound::tactile, "Tactile Tick", "__tick_tactile",
     "Darker, with a physical detent body"},
    {HapticTickSound::premium, "Premium Tick", "__tick_premium", "Richer, refined, fuller tail"},
    {HapticTickSound::softBass, "Soft Bass Tick", "__tick_soft_bass",
     "Soft and low, with a gentle bass body"},
    {HapticTickSound::warm, "Warm Tick", "__tick_warm", "Warm and rounded — barely a click at all"},
    {HapticTickSound::deepTactile, "Deep Tactile", "__tick_deep_tactile",
     "Deepest and weightiest; a felt thud, not a tick"},
    {HapticTickSound::premiumBass, "Premium Bass", "__tick_premium_bass",
     "Low body with a refined metallic shimmer on top"},
    {HapticTickSound::softMechanical, "Soft Mechanical", "__tick_soft_mechanical",
     "Warm mechanism — crisp, but never harsh"},
}};
constexpr std::array<Named<TypingProfile>, 2> kProfiles = {{
    {TypingProfile::modern, "Modern Mechanical", "modern", "Crisp, clean mechanical"},
    {TypingProfile::minimal, "Minimal Mechanical", "minimal", "Subtle, refined mechanical"},
}};
constexpr std::array<Named<MouseTheme>, 8> kMouseThemes = {{
    {MouseTheme::standard, "Standard Mouse Click", "standard", "Neutral, balanced click"},
    {MouseTheme::soft, "Soft Click", "soft", "Gentle, rounded click"},
    {MouseTheme::mechanical, "Mechanical Click", "mechanical", "Tactile mechanical click"},
    {MouseTheme::premium, "Premium Click", "premium", "Full, refined click"},
    {MouseTheme::silent, "Silent Click", "silent", "Barely-there tick"},
    {MouseTheme::crisp, "Crisp Click", "crisp", "Bright, sharp click"},
    {MouseTheme::minimal, "Minimal Click", "minimal", "Subtle minimal click"},
    {MouseTheme::modern, "Modern UI Click", "modern", "Clean UI click"},
}};
constexpr std::array<Named<GestureTheme>, 8> kGestureThemes = {{
    {GestureTheme::soft, "Soft Swipe", "soft", "Gentle low swoosh"},
    {GestureTheme::air, "Smooth Air Swipe", "air", "Airy, breathy sweep"},
    {GestureTheme::modern, "Modern UI", "modern", "Clean modern sweep"},
    {GestureTheme::glass, "Glass Swipe", "glass", "Bright glassy shimmer"},
    {GestureTheme::minimal, "Minimal", "minimal", "Short, barely-there"},
    {GestureTheme::futuristic, "Futuristic", "futuristic", "Sci-fi tonal sweep"},
    {GestureTheme::macos, "macOS-inspired", "macos", "Refined, macOS-like"},
    {GestureTheme::premium, "Premium", "premium", "Rich, layered swoosh"},
}};
constexpr std::array<Named<GestureDirection>, 4> kDirections = {{
    {GestureDirection::left, "left", {}, {}},
    {GestureDirection::right, "right", {}, {}},
    {GestureDirection::up, "up", {}, {}},
    {GestureDirection::down, "down", {}, {}},
}};

// Sample names, spelled out so that every returned view points at a literal.
constexpr std::array<std::string_view, 11> kTyping_modern = {
    "key_modern_1",   "key_modern_2",   "key_modern_3",   "key_modern_4",
    "key_modern_5",   "space_modern_1", "space_modern_2", "enter_modern_1",
    "enter_modern_2", "back_modern_1",  "back_modern_2"};
constexpr std::array<std::string_view, 11> kTyping_minimal = {
    "key_minimal_1",   "key_minimal_2",   "key_minimal_3",   "key_minimal_4",
    "key_minimal_5",   "space_minimal_1", "space_minimal_2", "enter_minimal_1",
    "enter_minimal_2", "back_minimal_1",  "back_minimal_2"};
constexpr std::array<std::span<const std::string_view>, 2> kTypingNames = {kTyping_modern,
                                                                           kTyping_minimal};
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
constexpr std::array<std::string_view, 99> kLaunchList = {
    "Wub",
    "Vyl",
    "Glu",
    "Dib",
    "Plo",
    "Tok",
    "Rub",
    "Fel",
    "Pil",
    "Mut",
    "key_modern_1",
    "key_modern_2",
    "key_modern_3",
    "key_modern_4",
    "key_modern_5",
    "space_modern_1",
    "space_modern_2",
    "enter_modern_1",
    "enter_modern_2",
    "back_modern_1",
    "back_modern_2",
    "key_minimal_1",
    "key_minimal_2",
    "key_minimal_3",
    "key_minimal_4",
    "key_minimal_5",
    "space_minimal_1",
    "space_minimal_2",
    "enter_minimal_1",
    "enter_minimal_2",
    "back_minimal_1",
    "back_minimal_2",
    "mclick_standard_1",
    "mclick_standard_2",
    "mdouble_standard",
    "mright_standard",
    "mclick_soft_1",
    "mclick_soft_2",
    "mdouble_soft",
    "mright_soft",
    "mclick_mechanical_1",
    "mclick_mechanical_2",
    "mdouble_mechanical",
    "mright_mechanical",
    "mclick_premium_1",
    "mclick_premium_2",
    "mdouble_premium",
    "mright_premium",
    "mclick_silent_1",
    "mclick_silent_2",
    "mdouble_silent",
    "mright_silent",
    "mclick_crisp_1",
    "mclick_crisp_2",
    "mdouble_crisp",
    "mright_crisp",
    "mclick_minimal_1",
    "mclick_minimal_2",
    "mdouble_minimal",
    "mright_minimal",
    "mclick_modern_1",
    "mclick_modern_2",
    "mdouble_modern",
    "mright_modern",
    "drag_start",
    "drag_drop",
    "drag_loop",
    "gesture_soft_left",
    "gesture_soft_right",
    "gesture_soft_up",
    "gesture_soft_down",
    "gesture_air_left",
    "gesture_air_right",
    "gesture_air_up",
    "gesture_air_down",
    "gesture_modern_left",
    "gesture_modern_right",
    "gesture_modern_up",
    "gesture_modern_down",
    "gesture_glass_left",
    "gesture_glass_right",
    "gesture_glass_up",
    "gesture_glass_down",
    "gesture_minimal_left",
    "gesture_minimal_right",
    "gesture_minimal_up",
    "gesture_minimal_down",
    "gesture_futuristic_left",
    "gesture_futuristic_right",
    "gesture_futuristic_up",
    "gesture_futuristic_down",
    "gesture_macos_left",
    "gesture_macos_right",
    "gesture_macos_up",
    "gesture_macos_down",
    "gesture_premium_left",
    "gesture_premium_right",
    "gesture_premium_up",
    "gesture_premium_down",
};

// Offsets of each kind's first variant inside a profile's 11 names.
constexpr std::array<int, 4> kKindOffset = {0, 5, 7, 9};
constexpr std::array<int, 4> kKindVariants = {5, 2, 2, 2};
constexpr std::array<std::string_view, 4> kKindTokens = {"key", "space", "enter", "back"};

template <typename E, std::size_t N>
std::optional<E> findRaw(const std::array<Named<E>, N>& table, std::string_view raw) {
    for (const auto& entry : table) {
        if (entry.raw == raw) {
            return entry.value;
        }
    }
    return std::nullopt;
}

template <typename E, std::size_t N>
constexpr std::array<E, N> casesOf(const std::array<Named<E>, N>& table) {
    std::array<E, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        out[i] = table[i].value;
    }
    return out;
}

constexpr auto kAllCategories = casesOf(kCategories);
constexpr auto kAllVoices = casesOf(kVoices);
constexpr auto kAllTicks = casesOf(kTicks);
constexpr auto kAllProfiles = casesOf(kProfiles);
constexpr auto kAllMouseThemes = casesOf(kMouseThemes);
constexpr auto kAllGestureThemes = casesOf(kGestureThemes);
constexpr auto kAllDirections = casesOf(kDirections);
constexpr std::array<HapticPattern, 3> kAllPatterns = {
    HapticPattern::generic, HapticPattern::alignment, HapticPattern::levelChange};

} // namespace

template <> std::optional<SoundCategory> fromRawValue(std::string_view raw) {
    return findRaw(kCategories, raw);
}
template <> std::optional<Voice> fromRawValue(std::string_view raw) {
    return findRaw(kVoices, raw);
}
template <> std::optional<HapticTickSound> fromRawValue(std::string_view raw) {
    return findRaw(kTicks, raw);
}
template <> std::optional<TypingProfile> fromRawValue(std::string_view raw) {
    return findRaw(kProfiles, raw);
}
template <> std::optional<MouseTheme> fromRawValue(std::string_view raw) {
    return findRaw(kMouseThemes, raw);
}
template <> std::optional<GestureTheme> fromRawValue(std::string_view raw) {
    return findRaw(kGestureThemes, raw);
}
template <> std::optional<GestureDirection> fromRawValue(std::string_view raw) {
    return findRaw(kDirections, raw);
}

template <> std::span<const SoundCategory> allCases() {
    return kAllCategories;
}
template <> std::span<const Voice> allCases() {
    return kAllVoices;
}
template <> std::span<const HapticTickSound> allCases() {
    return kAllTicks;
}
template <> std::span<const TypingProfile> allCases() {
    return kAllProfiles;
}
template <> std::span<const MouseTheme> allCases() {
    return kAllMouseThemes;
}
template <> std::span<const GestureTheme> allCases() {
    return kAllGestureThemes;
}
template <> std::span<const GestureDirection> allCases() {
    return kAllDirections;
}
template <> std::span<const HapticPattern> allCases() {
    return kAllPatterns;
}

std::string_view rawValue(SoundCategory category) {
    return kCategories[caseIndex(category)].raw;
}
std::string_view rawValue(Voice voice) {
    return kVoices[caseIndex(voice)].raw;
}
std::string_view rawValue(HapticTickSound tick) {
    return kTicks[caseIndex(tick)].raw;
}
std::string_view rawValue(TypingProfile profile) {
    return kProfiles[caseIndex(profile)].raw;
}
std::string_view rawValue(MouseTheme theme) {
    return kMouseThemes[caseIndex(theme)].raw;
}
std::string_view rawValue(GestureTheme theme) {
    return kGestureThemes[caseIndex(theme)].raw;
}
std::string_view rawValue(GestureDirection direction) {
    return kDirections[caseIndex(direction)].raw;
}
std::int64_t rawValue(HapticPattern pattern) {
    return static_cast<std::int64_t>(pattern);
}

std::optional<HapticPattern> hapticPatternFromRawValue(std::int64_t raw) {
    if (raw >= 0 && raw <= 2) {
        return static_cast<HapticPattern>(raw);
    }
    return std::nullopt;
}

std::string_view displayName(Voice voice) {
    return kVoices[caseIndex(voice)].text1;
}
std::string_view subtitle(Voice voice) {
    return kVoices[caseIndex(voice)].subtitle;
}
std::string_view sampleName(Voice voice) {
    return kVoices[caseIndex(voice)].raw;
}

std::string_view sampleName(HapticTickSound tick) {
    return kTicks[caseIndex(tick)].text1;
}
std::string_view subtitle(HapticTickSound tick) {
    return kTicks[caseIndex(tick)].subtitle;
}

KeySoundKind keySoundKind(std::int64_t macKeyCode) {
    switch (macKeyCode) {
    case 36:
    case 76:
        return KeySoundKind::enter;
    case 49:
        return KeySoundKind::space;
    case 51:
        return KeySoundKind::back;
    default:
        return KeySoundKind::key;
    }
}

std::string_view token(KeySoundKind kind) {
    return kKindTokens[caseIndex(kind)];
}
int variantCount(KeySoundKind kind) {
    return kKindVariants[caseIndex(kind)];
}

std::string_view sampleKey(TypingProfile profile) {
    return kProfiles[caseIndex(profile)].text1;
}
std::string_view subtitle(TypingProfile profile) {
    return kProfiles[caseIndex(profile)].subtitle;
}

std::string_view sampleName(TypingProfile profile, std::int64_t macKeyCode, Random& random) {
    const auto kind = caseIndex(keySoundKind(macKeyCode));
    const int variant = random.uniformInt(1, kKindVariants[kind]);
    return kTypingNames[caseIndex(profile)]
                       [static_cast<std::size_t>(kKindOffset[kind] + variant - 1)];
}

std::span<const std::string_view> allSampleNames(TypingProfile profile) {
    return kTypingNames[caseIndex(profile)];
}

std::string_view sampleKey(MouseTheme theme) {
    return kMouseThemes[caseIndex(theme)].text1;
}
std::string_view subtitle(MouseTheme theme) {
    return kMouseThemes[caseIndex(theme)].subtitle;
}
std::string_view clickSampleName(MouseTheme theme, Random& random) {
    return kMouseNames[caseIndex(theme)][static_cast<std::size_t>(random.uniformInt(0, 1))];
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
    return kGestureThemes[caseIndex(theme)].text1;
}
std::string_view subtitle(GestureTheme theme) {
    return kGestureThemes[caseIndex(theme)].subtitle;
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
    return kLaunchList;
}

} // namespace kivo
