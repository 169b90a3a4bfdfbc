#include "core/audio/library/ClickSynthesis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace kivo {

namespace {

// Both sounds open with a 0.3 ms linear ramp so that the first frame is exactly zero.
constexpr double kOnsetRampSeconds = 0.0003;

std::optional<PcmBuffer> makeSilentBuffer(AudioFormat format, double duration) {
    if (format.channelCount < 1 || !(format.sampleRate > 0.0)) {
        return std::nullopt;
    }
    const double frames = std::trunc(format.sampleRate * duration);
    if (!(frames >= 1.0) ||
        frames > static_cast<double>(std::numeric_limits<std::uint32_t>::max())) {
        return std::nullopt;
    }
    PcmBuffer buffer = PcmBuffer::make(format, static_cast<std::uint32_t>(frames));
    buffer.frameLength = buffer.frameCapacity;
    return buffer;
}

double onsetRamp(double t) {
    return t < kOnsetRampSeconds ? t / kOnsetRampSeconds : 1.0;
}

} // namespace

std::optional<PcmBuffer> makeTickBuffer(const TickRecipe& recipe, AudioFormat format) {
    std::optional<PcmBuffer> buffer = makeSilentBuffer(format, recipe.duration);
    if (!buffer) {
        return std::nullopt;
    }
    const double r = format.sampleRate;
    float* out = buffer->channels[0].data();

    // Knuth's MMIX linear congruential generator, seeded afresh per buffer so that every build
    // of a tick carries the same noise.
    std::uint64_t s = 11400714819323198485ULL;
    double previousWhite = 0.0;
    double largest = 0.0;
    for (std::uint32_t i = 0; i < buffer->frameLength; ++i) {
        const double t = static_cast<double>(i) / r;
        double tonal = 0.0;
        for (const TickPartial& partial : recipe.partials) {
            tonal += partial.amplitude * std::sin(2.0 * std::numbers::pi * partial.frequency * t) *
                     std::exp(-t / partial.decay);
        }
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        const double u = static_cast<double>(s >> 40U) / 16777216.0;
        const double white = 2.0 * u - 1.0;
        const double noise = recipe.noiseAmount * (white - previousWhite);
        previousWhite = white;
        double x = std::tanh(recipe.drive * (std::exp(-t / recipe.noiseDecay) * noise + tonal));
        x *= onsetRamp(t);
        out[i] = static_cast<float>(x);
        largest = std::max(largest, std::abs(x));
    }
    if (largest > 0.0) {
        // The final scaling is single precision throughout: peak over the float of the
        // largest magnitude, not a double quotient rounded once.
        const float scale = recipe.peak / static_cast<float>(largest);
        std::for_each(out, out + buffer->frameLength, [scale](float& v) { v *= scale; });
    }
    return buffer;
}

std::optional<PcmBuffer> makeFallbackClick(AudioFormat format, double lowHz, double highHz) {
    std::optional<PcmBuffer> buffer = makeSilentBuffer(format, 0.03);
    if (!buffer) {
        return std::nullopt;
    }
    const double r = format.sampleRate;
    float* out = buffer->channels[0].data();
    for (std::uint32_t i = 0; i < buffer->frameLength; ++i) {
        const double t = static_cast<double>(i) / r;
        const double high = std::sin(2.0 * std::numbers::pi * highHz * t) * std::exp(-t / 0.003);
        const double low = std::sin(2.0 * std::numbers::pi * lowHz * t) * std::exp(-t / 0.014);
        double x = std::tanh((0.7 * high + 0.5 * low) * 0.8);
        x *= onsetRamp(t);
        out[i] = static_cast<float>(0.4 * x);
    }
    return buffer;
}

} // namespace kivo
