#pragma once

// What the user reads for each choice of a setting, as English source texts: its name (a
// picker's row, a menu item, what `kivo ctl list` prints beside the raw value) and the one-line
// description under a picker. These are the translation catalogue's source texts, one context
// per enumeration ("VoiceChoice", "TickSoundChoice", ...) so that the same English word in two
// of them can be translated apart; app/ShownChoices.h gives them in the user's language. The
// persisted raw values (core/settings/Choices.h) never change with the language.
//
// Plain constant data without Qt, so the shipped-sound checks can read what each sound
// promises. Threads: any.

#include "core/settings/Choices.h"

#include <array>
#include <cstddef>

// lupdate collects the texts marked with QT_TRANSLATE_NOOP; the marker is the text itself
// (Qt's own definition, repeated for code that includes no Qt header).
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, x) x
#endif

namespace kivo {

// The English source texts of one case; `subtitle` is "" where the choice has none (the haptic
// styles).
struct ChoiceText {
    const char* context; // the translation context of its enumeration
    const char* name;
    const char* subtitle;
};

namespace choice_texts {

struct Texts {
    const char* name;
    const char* subtitle;
};

// Each table is in declaration order: entry i is case i.

inline constexpr const char* kVoiceContext = "VoiceChoice";
inline constexpr std::array<Texts, 10> kVoices = {{
    {QT_TRANSLATE_NOOP("VoiceChoice", "Deep"),
     QT_TRANSLATE_NOOP("VoiceChoice", "Deep woody klonk")},
    {QT_TRANSLATE_NOOP("VoiceChoice", "Sharp"),
     QT_TRANSLATE_NOOP("VoiceChoice", "Sharp vinyl tick")},
    {QT_TRANSLATE_NOOP("VoiceChoice", "Smooth"), QT_TRANSLATE_NOOP("VoiceChoice", "Rounded blip")},
    {QT_TRANSLATE_NOOP("VoiceChoice", "Crisp"),
     QT_TRANSLATE_NOOP("VoiceChoice", "Small crisp dib")},
    {QT_TRANSLATE_NOOP("VoiceChoice", "Heavy"),
     QT_TRANSLATE_NOOP("VoiceChoice", "Low plosive thunk")},
    {QT_TRANSLATE_NOOP("VoiceChoice", "Mechanical"),
     QT_TRANSLATE_NOOP("VoiceChoice", "Toothy mechanical tock")},
    {QT_TRANSLATE_NOOP("VoiceChoice", "Tactile"),
     QT_TRANSLATE_NOOP("VoiceChoice", "Rubbery detent")},
    {QT_TRANSLATE_NOOP("VoiceChoice", "Soft"), QT_TRANSLATE_NOOP("VoiceChoice", "Soft felt tap")},
    {QT_TRANSLATE_NOOP("VoiceChoice", "Cushioned"),
     QT_TRANSLATE_NOOP("VoiceChoice", "Pillowy thud")},
    {QT_TRANSLATE_NOOP("VoiceChoice", "Minimal"),
     QT_TRANSLATE_NOOP("VoiceChoice", "Muted gentle tick")},
}};

inline constexpr const char* kTickContext = "TickSoundChoice";
inline constexpr std::array<Texts, 10> kTicks = {{
    {QT_TRANSLATE_NOOP("TickSoundChoice", "Metallic Tick"),
     QT_TRANSLATE_NOOP("TickSoundChoice", "Bright struck metal")},
    {QT_TRANSLATE_NOOP("TickSoundChoice", "Soft Tick"),
     QT_TRANSLATE_NOOP("TickSoundChoice", "Rounded, understated")},
    {QT_TRANSLATE_NOOP("TickSoundChoice", "Crisp Tick"),
     QT_TRANSLATE_NOOP("TickSoundChoice", "Fast, dry and precise")},
    {QT_TRANSLATE_NOOP("TickSoundChoice", "Tactile Tick"),
     QT_TRANSLATE_NOOP("TickSoundChoice", "Darker, with a physical detent body")},
    {QT_TRANSLATE_NOOP("TickSoundChoice", "Premium Tick"),
     QT_TRANSLATE_NOOP("TickSoundChoice", "Richer, refined, fuller tail")},
    {QT_TRANSLATE_NOOP("TickSoundChoice", "Soft Bass Tick"),
     QT_TRANSLATE_NOOP("TickSoundChoice", "Soft and low, with a gentle bass body")},
    {QT_TRANSLATE_NOOP("TickSoundChoice", "Warm Tick"),
     QT_TRANSLATE_NOOP("TickSoundChoice", "Warm and rounded — barely a click at all")},
    {QT_TRANSLATE_NOOP("TickSoundChoice", "Deep Tactile"),
     QT_TRANSLATE_NOOP("TickSoundChoice", "Deepest and weightiest; a felt thud, not a tick")},
    {QT_TRANSLATE_NOOP("TickSoundChoice", "Premium Bass"),
     QT_TRANSLATE_NOOP("TickSoundChoice", "Low body with a refined metallic shimmer on top")},
    {QT_TRANSLATE_NOOP("TickSoundChoice", "Soft Mechanical"),
     QT_TRANSLATE_NOOP("TickSoundChoice", "Warm mechanism — crisp, but never harsh")},
}};

inline constexpr const char* kProfileContext = "TypingProfileChoice";
inline constexpr std::array<Texts, 2> kProfiles = {{
    {QT_TRANSLATE_NOOP("TypingProfileChoice", "Modern Mechanical"),
     QT_TRANSLATE_NOOP("TypingProfileChoice", "Crisp, clean mechanical")},
    {QT_TRANSLATE_NOOP("TypingProfileChoice", "Minimal Mechanical"),
     QT_TRANSLATE_NOOP("TypingProfileChoice", "Subtle, refined mechanical")},
}};

inline constexpr const char* kMouseContext = "MouseThemeChoice";
inline constexpr std::array<Texts, 8> kMouseThemes = {{
    {QT_TRANSLATE_NOOP("MouseThemeChoice", "Standard Mouse Click"),
     QT_TRANSLATE_NOOP("MouseThemeChoice", "Neutral, balanced click")},
    {QT_TRANSLATE_NOOP("MouseThemeChoice", "Soft Click"),
     QT_TRANSLATE_NOOP("MouseThemeChoice", "Gentle, rounded click")},
    {QT_TRANSLATE_NOOP("MouseThemeChoice", "Mechanical Click"),
     QT_TRANSLATE_NOOP("MouseThemeChoice", "Tactile mechanical click")},
    {QT_TRANSLATE_NOOP("MouseThemeChoice", "Premium Click"),
     QT_TRANSLATE_NOOP("MouseThemeChoice", "Full, refined click")},
    {QT_TRANSLATE_NOOP("MouseThemeChoice", "Silent Click"),
     QT_TRANSLATE_NOOP("MouseThemeChoice", "Barely-there tick")},
    {QT_TRANSLATE_NOOP("MouseThemeChoice", "Crisp Click"),
     QT_TRANSLATE_NOOP("MouseThemeChoice", "Bright, sharp click")},
    {QT_TRANSLATE_NOOP("MouseThemeChoice", "Minimal Click"),
     QT_TRANSLATE_NOOP("MouseThemeChoice", "Subtle minimal click")},
    {QT_TRANSLATE_NOOP("MouseThemeChoice", "Modern UI Click"),
     QT_TRANSLATE_NOOP("MouseThemeChoice", "Clean UI click")},
}};

inline constexpr const char* kGestureContext = "GestureThemeChoice";
inline constexpr std::array<Texts, 8> kGestureThemes = {{
    {QT_TRANSLATE_NOOP("GestureThemeChoice", "Soft Swipe"),
     QT_TRANSLATE_NOOP("GestureThemeChoice", "Gentle low swoosh")},
    {QT_TRANSLATE_NOOP("GestureThemeChoice", "Smooth Air Swipe"),
     QT_TRANSLATE_NOOP("GestureThemeChoice", "Airy, breathy sweep")},
    {QT_TRANSLATE_NOOP("GestureThemeChoice", "Modern UI"),
     QT_TRANSLATE_NOOP("GestureThemeChoice", "Clean modern sweep")},
    {QT_TRANSLATE_NOOP("GestureThemeChoice", "Glass Swipe"),
     QT_TRANSLATE_NOOP("GestureThemeChoice", "Bright glassy shimmer")},
    {QT_TRANSLATE_NOOP("GestureThemeChoice", "Minimal"),
     QT_TRANSLATE_NOOP("GestureThemeChoice", "Short, barely-there")},
    {QT_TRANSLATE_NOOP("GestureThemeChoice", "Futuristic"),
     QT_TRANSLATE_NOOP("GestureThemeChoice", "Sci-fi tonal sweep")},
    {QT_TRANSLATE_NOOP("GestureThemeChoice", "Refined"),
     QT_TRANSLATE_NOOP("GestureThemeChoice", "Polished, understated sweep")},
    {QT_TRANSLATE_NOOP("GestureThemeChoice", "Premium"),
     QT_TRANSLATE_NOOP("GestureThemeChoice", "Rich, layered swoosh")},
}};

inline constexpr const char* kCallScopeContext = "CallQuietChoice";
inline constexpr std::array<Texts, 2> kCallScopes = {{
    {QT_TRANSLATE_NOOP("CallQuietChoice", "Typing only"),
     QT_TRANSLATE_NOOP("CallQuietChoice", "Key sounds pause; scrolling and clicks still sound")},
    {QT_TRANSLATE_NOOP("CallQuietChoice", "Everything"),
     QT_TRANSLATE_NOOP("CallQuietChoice", "Every sound and haptic pulse pauses")},
}};

inline constexpr const char* kReleaseContext = "KeyReleaseChoice";
inline constexpr std::array<Texts, 3> kReleases = {{
    {QT_TRANSLATE_NOOP("KeyReleaseChoice", "Automatic"),
     QT_TRANSLATE_NOOP("KeyReleaseChoice",
                       "A sound pack's release sounds where it has them; none for the built-in "
                       "profiles")},
    {QT_TRANSLATE_NOOP("KeyReleaseChoice", "On"),
     QT_TRANSLATE_NOOP("KeyReleaseChoice", "Every key sounds as it comes back up")},
    {QT_TRANSLATE_NOOP("KeyReleaseChoice", "Off"),
     QT_TRANSLATE_NOOP("KeyReleaseChoice", "Only key presses sound")},
}};

inline constexpr const char* kOutputOnlyContext = "OutputOnlyChoice";
inline constexpr std::array<Texts, 3> kOutputOnly = {{
    {QT_TRANSLATE_NOOP("OutputOnlyChoice", "On any output"),
     QT_TRANSLATE_NOOP("OutputOnlyChoice", "Sounds play on whatever the output device is")},
    {QT_TRANSLATE_NOOP("OutputOnlyChoice", "Only play on headphones"),
     QT_TRANSLATE_NOOP("OutputOnlyChoice", "Quiet unless the output is headphones or a headset")},
    {QT_TRANSLATE_NOOP("OutputOnlyChoice", "Only play on speakers"),
     QT_TRANSLATE_NOOP("OutputOnlyChoice", "Quiet unless the output is a loudspeaker")},
}};
inline constexpr const char* kVariationContext = "VariationChoice";
inline constexpr std::array<Texts, 4> kVariations = {{
    {QT_TRANSLATE_NOOP("VariationChoice", "Automatic"),
     QT_TRANSLATE_NOOP("VariationChoice",
                       "As much as a sound pack asks for; none for the built-in profiles")},
    {QT_TRANSLATE_NOOP("VariationChoice", "Off"),
     QT_TRANSLATE_NOOP("VariationChoice", "Every key sounds as recorded")},
    {QT_TRANSLATE_NOOP("VariationChoice", "Subtle"),
     QT_TRANSLATE_NOOP("VariationChoice", "Each key a little different, as on a real keyboard")},
    {QT_TRANSLATE_NOOP("VariationChoice", "Lively"),
     QT_TRANSLATE_NOOP("VariationChoice", "Each key clearly its own, each press a little apart")},
}};

inline constexpr const char* kPatternContext = "HapticStyleChoice";
inline constexpr std::array<Texts, 3> kPatterns = {{
    {QT_TRANSLATE_NOOP("HapticStyleChoice", "Generic"), ""},
    {QT_TRANSLATE_NOOP("HapticStyleChoice", "Alignment"), ""},
    {QT_TRANSLATE_NOOP("HapticStyleChoice", "Level Change"), ""},
}};

template <std::size_t N>
constexpr ChoiceText at(const char* context, const std::array<Texts, N>& table, std::size_t index) {
    return {context, table[index].name, table[index].subtitle};
}

} // namespace choice_texts

constexpr ChoiceText choiceText(Voice voice) {
    return choice_texts::at(choice_texts::kVoiceContext, choice_texts::kVoices, caseIndex(voice));
}
constexpr ChoiceText choiceText(HapticTickSound tick) {
    return choice_texts::at(choice_texts::kTickContext, choice_texts::kTicks, caseIndex(tick));
}
constexpr ChoiceText choiceText(TypingProfile profile) {
    return choice_texts::at(choice_texts::kProfileContext, choice_texts::kProfiles,
                            caseIndex(profile));
}
constexpr ChoiceText choiceText(MouseTheme theme) {
    return choice_texts::at(choice_texts::kMouseContext, choice_texts::kMouseThemes,
                            caseIndex(theme));
}
constexpr ChoiceText choiceText(GestureTheme theme) {
    return choice_texts::at(choice_texts::kGestureContext, choice_texts::kGestureThemes,
                            caseIndex(theme));
}
constexpr ChoiceText choiceText(CallQuietScope scope) {
    return choice_texts::at(choice_texts::kCallScopeContext, choice_texts::kCallScopes,
                            caseIndex(scope));
}
constexpr ChoiceText choiceText(KeyReleaseSounds releases) {
    return choice_texts::at(choice_texts::kReleaseContext, choice_texts::kReleases,
                            caseIndex(releases));
}
constexpr ChoiceText choiceText(OutputOnly only) {
    return choice_texts::at(choice_texts::kOutputOnlyContext, choice_texts::kOutputOnly,
                            caseIndex(only));
}
constexpr ChoiceText choiceText(TypingVariation variation) {
    return choice_texts::at(choice_texts::kVariationContext, choice_texts::kVariations,
                            caseIndex(variation));
}
constexpr ChoiceText choiceText(HapticPattern pattern) {
    return choice_texts::at(choice_texts::kPatternContext, choice_texts::kPatterns,
                            caseIndex(pattern));
}

} // namespace kivo
