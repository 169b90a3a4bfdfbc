#include "core/feedback/KeyVariation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kivo {

namespace {

// SplitMix64's finaliser: every bit of the key code reaches every bit of the result.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30U)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27U)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31U);
}

// The top 24 bits of `bits` as −1 … 1.
float signedUnit(std::uint64_t bits) {
    return static_cast<float>(bits >> 40U) / static_cast<float>(1U << 23U) - 1.0F;
}

} // namespace

float variationAmount(TypingVariation variation, std::optional<double> packRandomPitch) {
    switch (variation) {
    case TypingVariation::automatic:
        return packRandomPitch && std::isfinite(*packRandomPitch)
                   ? static_cast<float>(std::clamp(*packRandomPitch, 0.0, 1.0))
                   : 0.0F;
    case TypingVariation::off:
        return 0.0F;
    case TypingVariation::subtle:
        return key_variation::kSubtle;
    case TypingVariation::lively:
        return 1.0F;
    }
    return 0.0F;
}

KeyOffsets keyOffsets(KeyCode keyCode) {
    // A fixed salt, so that the offsets are no simple function of the code.
    const std::uint64_t bits = mix(0x6B69766F6B657973ULL ^ static_cast<std::uint64_t>(keyCode));
    return {signedUnit(bits), signedUnit(bits << 24U)};
}

Voicing varied(Voicing base, KeyCode keyCode, float amount, Random& random) {
    const float a = std::clamp(amount, 0.0F, 1.0F);
    if (!(a > 0.0F)) {
        return base;
    }
    const KeyOffsets key = keyOffsets(keyCode);
    const float cents = a * (key_variation::kKeyCents * key.pitch +
                             key_variation::kPressCents * random.uniformFloat(-1.0F, 1.0F));
    const float db = a * (key_variation::kKeyDb * key.level +
                          key_variation::kPressDb * random.uniformFloat(-1.0F, 1.0F));
    base.rate *= std::exp2(cents / 1200.0F);
    base.level *= std::pow(10.0F, db / 20.0F);
    return base;
}

} // namespace kivo
