#pragma once

// The two enums the ports speak in: which category a sound plays in and which haptic pattern a
// pulse uses. Kept apart from the settings' choices and the sound names so an interface can
// name them without pulling in raw values, sample names and random variant choices. Each case is
// stored in one byte; the declaration order is the order every picker and menu shows.

#include <cstddef>
#include <cstdint>

namespace kivo {

enum class SoundCategory : std::uint8_t { scroll, typing, mouse, drag, gesture, hapticTick };
inline constexpr std::size_t kSoundCategoryCount = 6;

// Raw values are integers (0, 1, 2) and go to the haptic output unchanged.
enum class HapticPattern : std::uint8_t { generic = 0, alignment = 1, levelChange = 2 };

} // namespace kivo
