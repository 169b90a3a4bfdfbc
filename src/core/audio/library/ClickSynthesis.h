#pragma once

// Sounds computed in code: the tick buffers (one per recipe) and the fallback click played in
// place of any sample that is not cached. Pure functions of their arguments: the same call
// gives the same samples on every run. Callable from any thread.

#include "core/audio/library/PcmBuffer.h"
#include "core/audio/library/TickRecipes.h"

#include <optional>

namespace kivo {

// trunc(rate × duration) frames, normalised so that the largest magnitude equals the recipe's
// peak. None when that is fewer than one frame or the format has no channel.
std::optional<PcmBuffer> makeTickBuffer(const TickRecipe& recipe, AudioFormat format);

// A 30 ms click (1440 frames at 48 kHz) mixing a decaying `highHz` and `lowHz` sine, soft
// saturated and scaled to a level below 0.4; not normalised. None when the format has no frame
// or no channel.
std::optional<PcmBuffer> makeFallbackClick(AudioFormat format, double lowHz, double highHz);

// The frequencies the player asks for.
inline constexpr double kFallbackLowHz = 220.0;
inline constexpr double kFallbackHighHz = 1800.0;

} // namespace kivo
