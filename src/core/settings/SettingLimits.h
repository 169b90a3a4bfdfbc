#pragma once

// How long a setting's key or text may be, and how much of a refused one a message repeats.
// Checked wherever a key or value comes from outside — the session bus, `kivo ctl`, the settings
// window, the settings file — before anything is looked up, stored or quoted, so a megabyte sent
// by mistake or malice costs one comparison and a short refusal, never a copy of itself.

#include <cstddef>

namespace kivo::setting_limits {

// The longest key is 20 bytes ("hapticsMasterEnabled"); 64 leaves room for the settings yet to
// come. A longer key names no setting.
inline constexpr std::size_t kMaxKeyBytes = 64;
// The longest text a setting holds: a raw value is at most 20 bytes ("Standard Mouse Click"), a
// sound pack's id at most 64 (its folder name). 256 leaves room for longer names to come.
inline constexpr std::size_t kMaxTextBytes = 256;
// The most items a List setting holds: its items are added by hand, one at a time (the rules of
// `quietApps`, kMaxAppQuietRules); a longer list from outside is refused before any item is
// read.
inline constexpr std::size_t kMaxListItems = 64;
// What a message repeats of a refused key or text: enough to recognise it (every key and raw
// value fits), followed by "…" and the length when it is longer.
inline constexpr std::size_t kQuotedBytes = 40;
// The sound pack's Level (typingPackLevel): ± this many dB on top of its measured level, as far
// as two packs recorded apart need telling apart by ear; more is what the volume is for.
inline constexpr double kMaxPackLevelDb = 12.0;

} // namespace kivo::setting_limits
