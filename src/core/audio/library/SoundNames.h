#pragma once

// The names under which the sample library finds or builds a buffer and the sample player
// plays it: which file each voice, keyboard profile, mouse and gesture theme plays, which
// synthesised buffer each tick sound is, the numbered variants and the random choice among
// them, and the list of files loaded at launch. Pure data and pure functions, except the random
// variant choices, which draw from the caller's generator.
//
// A name is also a file: "<name>.wav" in the resource bundle's Sounds folder, except the
// "__tick_" names, which the library synthesises. Every string returned here points into static
// storage and lives as long as the process, so callers on the input threads can pass names
// around without allocating.

#include "core/model/KeyCodes.h"
#include "core/settings/Choices.h"
#include "core/util/Random.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace kivo {

// ---- Voice ----------------------------------------------------------------------------------
// The raw value is the sample name ("Wub" plays Wub.wav).
std::string_view sampleName(Voice voice);

// ---- HapticTickSound --------------------------------------------------------------------------
// Names a synthesised buffer ("__tick_" prefix), never a file.
inline constexpr std::string_view kSynthesisedTickPrefix = "__tick_";
std::string_view sampleName(HapticTickSound tick);

// ---- Keyboard -------------------------------------------------------------------------------
// The family of key sound within a profile (KeySoundKind; which key plays which: keySoundKind,
// KeyCodes.h); its token is its part of the sample names.
std::string_view token(KeySoundKind kind);
// How many numbered variants the kind has: 5 for key, 2 for the others.
int variantCount(KeySoundKind kind);

// The profile's token inside sample names ("modern", "minimal").
std::string_view sampleKey(TypingProfile profile);
// A random variant of the key's kind, e.g. "key_modern_3" or "space_minimal_1".
std::string_view sampleName(TypingProfile profile, KeyCode code, Random& random);
// The same choice as a number (0 … 21, one per take of both profiles), so that a key's
// release can play the release of the take its press played: sampleName(typingTake(…)) is
// what sampleName(profile, code, random) returns for the same draw.
using TypingTake = std::uint8_t;
TypingTake typingTake(TypingProfile profile, KeyCode code, Random& random);
std::string_view sampleName(TypingTake take);
// The take's key-release sound: its name with "_release" appended ("key_modern_3_release"):
// the same key coming back up. Not in the launch list: loaded when release sounds are first
// asked of the built-in profiles.
std::string_view releaseSampleName(TypingTake take);
// The 22 release names, in TypingTake order.
std::span<const std::string_view> allReleaseSampleNames();
// The profile's 11 names: for each kind in the order key, space, enter, back, its variants
// 1 … variantCount.
std::span<const std::string_view> allSampleNames(TypingProfile profile);

// ---- Mouse ----------------------------------------------------------------------------------
inline constexpr int kMouseClickVariants = 2;
std::string_view sampleKey(MouseTheme theme);
// "mclick_<key>_1" or "_2", chosen at random.
std::string_view clickSampleName(MouseTheme theme, Random& random);
// The first click variant, which the settings window's preview plays.
std::string_view previewSampleName(MouseTheme theme);
std::string_view doubleClickSampleName(MouseTheme theme);
std::string_view rightClickSampleName(MouseTheme theme);
// click 1, click 2, double-click, right-click.
std::span<const std::string_view> allSampleNames(MouseTheme theme);

// ---- Gesture --------------------------------------------------------------------------------
std::string_view sampleKey(GestureTheme theme);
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

// Every WAV sample loaded at launch, in five batches: the voices, both keyboard profiles, the
// mouse themes, the drag samples, the gesture list (99 names). No tick names: those are
// synthesised.
std::span<const std::string_view> launchSampleList();

} // namespace kivo
