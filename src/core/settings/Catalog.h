#pragma once

// The fixed vocabulary of Kivo's sounds: categories, scroll voices, tick sounds, keyboard
// profiles, mouse and gesture themes, swipe directions and haptic patterns, with their persisted
// raw values, their labels and the sample names they play. Pure data and pure functions, except
// the random variant choices, which draw from the caller's generator.
//
// Every string returned here points into static storage and lives as long as the process, so
// callers on the input threads can pass names around without allocating.

#include "core/model/FeedbackKinds.h"
#include "core/util/Random.h"

#include <array>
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
enum class KeySoundKind : std::uint8_t { key, space, enter, back };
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

// ---- Raw values (what is persisted) and construction from them -------------------------------

// Exact, case-sensitive, whole-string match; any other string gives no value.
template <typename E> std::optional<E> fromRawValue(std::string_view raw);

std::string_view rawValue(SoundCategory category);
std::string_view rawValue(Voice voice);
std::string_view rawValue(HapticTickSound tick);
std::string_view rawValue(TypingProfile profile);
std::string_view rawValue(MouseTheme theme);
std::string_view rawValue(GestureTheme theme);
std::string_view rawValue(GestureDirection direction);
std::int64_t rawValue(HapticPattern pattern);
// 0, 1 and 2 give their case; every other integer gives no value.
std::optional<HapticPattern> hapticPatternFromRawValue(std::int64_t raw);

// All cases in declaration order.
template <typename E> std::span<const E> allCases();

// Position of a case in its declaration order (also its one-byte storage value).
template <typename E> constexpr std::size_t caseIndex(E value) {
    return static_cast<std::size_t>(value);
}

// ---- Voice ----------------------------------------------------------------------------------
std::string_view displayName(Voice voice);
std::string_view subtitle(Voice voice);
// The raw value is the sample name ("Wub" plays Wub.wav).
std::string_view sampleName(Voice voice);

// ---- HapticTickSound --------------------------------------------------------------------------
// Names a synthesised buffer ("__tick_" prefix), never a file.
std::string_view sampleName(HapticTickSound tick);
std::string_view subtitle(HapticTickSound tick);

// ---- Keyboard -------------------------------------------------------------------------------
// 36 and 76 give enter, 49 space, 51 back; any other key code (negative ones too) gives key.
KeySoundKind keySoundKind(std::int64_t macKeyCode);
std::string_view token(KeySoundKind kind);
int variantCount(KeySoundKind kind);

std::string_view sampleKey(TypingProfile profile);
std::string_view subtitle(TypingProfile profile);
// A random variant of the key's kind, e.g. "key_modern_3" or "space_minimal_1".
std::string_view sampleName(TypingProfile profile, std::int64_t macKeyCode, Random& random);
// The profile's 11 names: key 1-5, space 1-2, enter 1-2, back 1-2.
std::span<const std::string_view> allSampleNames(TypingProfile profile);

// ---- Mouse ----------------------------------------------------------------------------------
std::string_view sampleKey(MouseTheme theme);
std::string_view subtitle(MouseTheme theme);
// "mclick_<key>_1" or "_2", chosen at random.
std::string_view clickSampleName(MouseTheme theme, Random& random);
std::string_view previewSampleName(MouseTheme theme);
std::string_view doubleClickSampleName(MouseTheme theme);
std::string_view rightClickSampleName(MouseTheme theme);
// click 1, click 2, double-click, right-click.
std::span<const std::string_view> allSampleNames(MouseTheme theme);

// ---- Gesture --------------------------------------------------------------------------------
std::string_view sampleKey(GestureTheme theme);
std::string_view subtitle(GestureTheme theme);
// "gesture_<key>_<direction>".
std::string_view sampleName(GestureTheme theme, GestureDirection direction);
// Every theme in order, each with left, right, up, down: 32 names.
std::span<const std::string_view> allGestureSampleNames();

// ---- Drag and the launch list ---------------------------------------------------------------
inline constexpr std::string_view kDragStartSample = "drag_start";
inline constexpr std::string_view kDragDropSample = "drag_drop";
inline constexpr std::string_view kDragLoopSample = "drag_loop";
// "drag_start", "drag_drop", "drag_loop", in this order.
std::span<const std::string_view> dragSampleNames();

// The 99 WAV samples loaded at launch, in five batches: voices (10), both keyboard profiles
// (22), the mouse themes (32), the drag samples (3), the gesture list (32). No tick names.
std::span<const std::string_view> launchSampleList();

} // namespace kivo
