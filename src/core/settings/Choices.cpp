#include "core/settings/Choices.h"

#include <array>

namespace kivo {

namespace {

template <typename E> struct Raw {
    E value;
    std::string_view raw;
};

constexpr std::array<Raw<SoundCategory>, 6> kCategories = {{
    {SoundCategory::scroll, "scroll"},
    {SoundCategory::typing, "typing"},
    {SoundCategory::mouse, "mouse"},
    {SoundCategory::drag, "drag"},
    {SoundCategory::gesture, "gesture"},
    {SoundCategory::hapticTick, "hapticTick"},
}};
constexpr std::array<Raw<Voice>, 10> kVoices = {{
    {Voice::wub, "Wub"},
    {Voice::vyl, "Vyl"},
    {Voice::glu, "Glu"},
    {Voice::dib, "Dib"},
    {Voice::plo, "Plo"},
    {Voice::tok, "Tok"},
    {Voice::rub, "Rub"},
    {Voice::fel, "Fel"},
    {Voice::pil, "Pil"},
    {Voice::mut, "Mut"},
}};
constexpr std::array<Raw<HapticTickSound>, 10> kTicks = {{
    {HapticTickSound::metallic, "Metallic Tick"},
    {HapticTickSound::soft, "Soft Tick"},
    {HapticTickSound::crisp, "Crisp Tick"},
    {HapticTickSound::tactile, "Tactile Tick"},
    {HapticTickSound::premium, "Premium Tick"},
    {HapticTickSound::softBass, "Soft Bass Tick"},
    {HapticTickSound::warm, "Warm Tick"},
    {HapticTickSound::deepTactile, "Deep Tactile"},
    {HapticTickSound::premiumBass, "Premium Bass"},
    {HapticTickSound::softMechanical, "Soft Mechanical"},
}};
constexpr std::array<Raw<TypingProfile>, 2> kProfiles = {{
    {TypingProfile::modern, "Modern Mechanical"},
    {TypingProfile::minimal, "Minimal Mechanical"},
}};
constexpr std::array<Raw<MouseTheme>, 8> kMouseThemes = {{
    {MouseTheme::standard, "Standard Mouse Click"},
    {MouseTheme::soft, "Soft Click"},
    {MouseTheme::mechanical, "Mechanical Click"},
    {MouseTheme::premium, "Premium Click"},
    {MouseTheme::silent, "Silent Click"},
    {MouseTheme::crisp, "Crisp Click"},
    {MouseTheme::minimal, "Minimal Click"},
    {MouseTheme::modern, "Modern UI Click"},
}};
constexpr std::array<Raw<GestureTheme>, 8> kGestureThemes = {{
    {GestureTheme::soft, "Soft Swipe"},
    {GestureTheme::air, "Smooth Air Swipe"},
    {GestureTheme::modern, "Modern UI"},
    {GestureTheme::glass, "Glass Swipe"},
    {GestureTheme::minimal, "Minimal"},
    {GestureTheme::futuristic, "Futuristic"},
    {GestureTheme::macos, "macOS-inspired"},
    {GestureTheme::premium, "Premium"},
}};
constexpr std::array<Raw<GestureDirection>, 4> kDirections = {{
    {GestureDirection::left, "left"},
    {GestureDirection::right, "right"},
    {GestureDirection::up, "up"},
    {GestureDirection::down, "down"},
}};
constexpr std::array<Raw<CallQuietScope>, 2> kCallScopes = {{
    {CallQuietScope::typing, "typing"},
    {CallQuietScope::everything, "everything"},
}};
constexpr std::array<Raw<KeyReleaseSounds>, 3> kReleaseChoices = {{
    {KeyReleaseSounds::automatic, "auto"},
    {KeyReleaseSounds::on, "on"},
    {KeyReleaseSounds::off, "off"},
}};
constexpr std::array<Raw<OutputOnly>, 3> kOutputOnly = {{
    {OutputOnly::anyDevice, "any"},
    {OutputOnly::headphones, "headphones"},
    {OutputOnly::speakers, "speakers"},
}};
constexpr std::array<Raw<TypingVariation>, 4> kVariations = {{
    {TypingVariation::automatic, "auto"},
    {TypingVariation::off, "off"},
    {TypingVariation::subtle, "subtle"},
    {TypingVariation::lively, "lively"},
}};

template <typename E, std::size_t N>
std::optional<E> findRaw(const std::array<Raw<E>, N>& table, std::string_view raw) {
    for (const auto& entry : table) {
        if (entry.raw == raw) {
            return entry.value;
        }
    }
    return std::nullopt;
}

// The tables are in declaration order: entry i is case i.
template <typename E, std::size_t N>
constexpr std::array<E, N> casesOf(const std::array<Raw<E>, N>& table) {
    std::array<E, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        out[i] = table[i].value;
    }
    return out;
}

template <typename E, std::size_t N>
constexpr bool inDeclarationOrder(const std::array<Raw<E>, N>& table) {
    for (std::size_t i = 0; i < N; ++i) {
        if (caseIndex(table[i].value) != i) {
            return false;
        }
    }
    return true;
}
static_assert(inDeclarationOrder(kCategories) && inDeclarationOrder(kVoices) &&
              inDeclarationOrder(kTicks) && inDeclarationOrder(kProfiles) &&
              inDeclarationOrder(kMouseThemes) && inDeclarationOrder(kGestureThemes) &&
              inDeclarationOrder(kDirections) && inDeclarationOrder(kCallScopes) &&
              inDeclarationOrder(kReleaseChoices) && inDeclarationOrder(kOutputOnly) &&
              inDeclarationOrder(kVariations));

constexpr auto kAllCategories = casesOf(kCategories);
constexpr auto kAllVoices = casesOf(kVoices);
constexpr auto kAllTicks = casesOf(kTicks);
constexpr auto kAllProfiles = casesOf(kProfiles);
constexpr auto kAllMouseThemes = casesOf(kMouseThemes);
constexpr auto kAllGestureThemes = casesOf(kGestureThemes);
constexpr auto kAllDirections = casesOf(kDirections);
constexpr auto kAllCallScopes = casesOf(kCallScopes);
constexpr auto kAllReleaseChoices = casesOf(kReleaseChoices);
constexpr auto kAllOutputOnly = casesOf(kOutputOnly);
constexpr auto kAllVariations = casesOf(kVariations);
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

template <> std::optional<CallQuietScope> fromRawValue(std::string_view raw) {
    return findRaw(kCallScopes, raw);
}
template <> std::optional<OutputOnly> fromRawValue(std::string_view raw) {
    return findRaw(kOutputOnly, raw);
}

template <> std::optional<KeyReleaseSounds> fromRawValue(std::string_view raw) {
    return findRaw(kReleaseChoices, raw);
}

template <> std::optional<TypingVariation> fromRawValue(std::string_view raw) {
    return findRaw(kVariations, raw);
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
template <> std::span<const CallQuietScope> allCases() {
    return kAllCallScopes;
}
template <> std::span<const KeyReleaseSounds> allCases() {
    return kAllReleaseChoices;
}
template <> std::span<const OutputOnly> allCases() {
    return kAllOutputOnly;
}
template <> std::span<const TypingVariation> allCases() {
    return kAllVariations;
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
std::string_view rawValue(CallQuietScope scope) {
    return kCallScopes[caseIndex(scope)].raw;
}
std::string_view rawValue(KeyReleaseSounds releases) {
    return kReleaseChoices[caseIndex(releases)].raw;
}
std::string_view rawValue(OutputOnly only) {
    return kOutputOnly[caseIndex(only)].raw;
}
std::string_view rawValue(TypingVariation variation) {
    return kVariations[caseIndex(variation)].raw;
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

} // namespace kivo
