#pragma once

// The closed sets a setting chooses from — scroll voices, tick sounds, keyboard profiles, mouse
// and gesture themes, swipe directions, what a call silences, which outputs may sound, sound
// categories and haptic patterns — and the raw
// value each case is persisted as. Only enum <-> raw value lives here: what a case plays is
// audio/library/SoundNames.h, what the user reads is the windows' and the menu's business
// (app/ChoiceTexts.h, translated there).
//
// Every string returned here points into static storage and lives as long as the process.

#include "core/model/FeedbackKinds.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kivo {

// Declaration order is the order every picker and menu shows; each case is stored in one byte.

enum class Voice : std::uint8_t { wub, vyl, glu, dib, plo, tok, rub, fel, pil, mut };
enum class HapticTickSound : std::uint8_t {
    metallic,
    soft,
    crisp,
    tactile,
    premium,
    softBass,
    warm,
    deepTactile,
    premiumBass,
    softMechanical
};
enum class TypingProfile : std::uint8_t { modern, minimal };
enum class MouseTheme : std::uint8_t {
    standard,
    soft,
    mechanical,
    premium,
    silent,
    crisp,
    minimal,
    modern
};
enum class GestureTheme : std::uint8_t {
    soft,
    air,
    modern,
    glass,
    minimal,
    futuristic,
    macos,
    premium
};
enum class GestureDirection : std::uint8_t { left, right, up, down };
// What a call silences: the typing sounds (and pulses) only, or every sound and pulse.
enum class CallQuietScope : std::uint8_t { typing, everything };
// Whether a key's release plays a sound: `automatic` plays the release sounds of a sound pack
// that has them and none of the built-in profiles'; `on` plays those of both, `off` none.
enum class KeyReleaseSounds : std::uint8_t { automatic, on, off };
// Which output devices Kivo sounds on: any, only headphones (and headsets), only loudspeakers.
enum class OutputOnly : std::uint8_t { anyDevice, headphones, speakers };
// How much each key's sound varies (KeyVariation.h): `automatic` as much as a sound pack asks
// for (its random pitch), none for the built-in profiles; `off` none; `subtle`, `lively` more.
enum class TypingVariation : std::uint8_t { automatic, off, subtle, lively };

// Exact, case-sensitive, whole-string match; any other string gives no value.
template <typename E> std::optional<E> fromRawValue(std::string_view raw);

std::string_view rawValue(SoundCategory category);
std::string_view rawValue(Voice voice);
std::string_view rawValue(HapticTickSound tick);
std::string_view rawValue(TypingProfile profile);
std::string_view rawValue(MouseTheme theme);
std::string_view rawValue(GestureTheme theme);
std::string_view rawValue(GestureDirection direction);
std::string_view rawValue(CallQuietScope scope);
std::string_view rawValue(KeyReleaseSounds releases);
std::string_view rawValue(OutputOnly only);
std::string_view rawValue(TypingVariation variation);
std::int64_t rawValue(HapticPattern pattern);
// 0, 1 and 2 give their case; every other integer gives no value.
std::optional<HapticPattern> hapticPatternFromRawValue(std::int64_t raw);

// All cases in declaration order.
template <typename E> std::span<const E> allCases();

// Position of a case in its declaration order (also its one-byte storage value).
template <typename E> constexpr std::size_t caseIndex(E value) {
    return static_cast<std::size_t>(value);
}

} // namespace kivo
