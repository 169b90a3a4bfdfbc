#pragma once

// How a key's sound varies with Variation (TypingVariation): each key gets a fixed small pitch
// and level offset of its own, from a seed that depends on nothing but its key code (so a key
// always sounds like itself, across presses, runs and machines), plus a smaller draw afresh for
// each press. Pitch is a playback rate (varispeed, Voicing::rate), level a linear factor
// (Voicing::level). At amount 0 nothing varies and nothing is drawn: the sound, and every
// random draw after it, is exactly as without variation.
//
// Threads: the input thread (the interaction controller's); no allocation.

#include "core/model/KeyCodes.h"
#include "core/model/Voicing.h"
#include "core/settings/Choices.h"
#include "core/util/Random.h"

#include <optional>

namespace kivo {

namespace key_variation {
// At amount 1 ("lively", or a pack's random pitch of 1): a key's own offset reaches ± these,
// each press's draw ± those on top. Subtle is half of it. 40 cents (0.4 semitone) is the most a
// key may stray and still read as the same keyboard; the level spread is what keys of one
// real board differ by.
inline constexpr float kKeyCents = 40.0F;
inline constexpr float kKeyDb = 1.5F;
inline constexpr float kPressCents = 12.0F;
inline constexpr float kPressDb = 0.75F;
inline constexpr float kSubtle = 0.5F;
} // namespace key_variation

// How much keys vary, 0 … 1: automatic is the pack's random pitch (none without a pack, or
// for a pack that asks for none), off 0, subtle 0.5, lively 1.
float variationAmount(TypingVariation variation, std::optional<double> packRandomPitch);

// A key's offsets, fixed for its code: each −1 … 1.
struct KeyOffsets {
    float pitch;
    float level;
};
KeyOffsets keyOffsets(KeyCode keyCode);

// The voicing of one press or release of `keyCode` at `amount` (0 … 1, held to it): `base`
// with the key's offsets and a fresh draw from `random` applied. At amount 0 `base` is
// returned as it is and `random` is not drawn from.
Voicing varied(Voicing base, KeyCode keyCode, float amount, Random& random);

} // namespace kivo
