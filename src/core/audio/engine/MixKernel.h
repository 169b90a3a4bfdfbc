#pragma once

#include "core/audio/engine/AudioBuffer.h"

#include <cstddef>
#include <cstdint>

namespace kivo {

// to[i] += in[i] * gain for i < n. Render thread. `to` and `in` never overlap. Written in
// groups of eight so that the compiler's block vectoriser turns each group into SIMD
// multiply-adds at -O2 (the loop vectoriser does not take this loop there).
inline void mixAdd(float* __restrict to, const float* __restrict in, float gain, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        to[i + 0] += in[i + 0] * gain;
        to[i + 1] += in[i + 1] * gain;
        to[i + 2] += in[i + 2] * gain;
        to[i + 3] += in[i + 3] * gain;
        to[i + 4] += in[i + 4] * gain;
        to[i + 5] += in[i + 5] * gain;
        to[i + 6] += in[i + 6] * gain;
        to[i + 7] += in[i + 7] * gain;
    }
    for (; i < n; ++i) {
        to[i] += in[i] * gain;
    }
}

// to[i] += in[i] * (from + (until − from) · i / n) for i < n: a gain that moves in a straight
// line across the stretch, reaching `until` where the next stretch starts. Render thread.
inline void mixAddRamp(float* __restrict to, const float* __restrict in, float from, float until,
                       std::size_t n) {
    const float step = n == 0 ? 0.0F : (until - from) / static_cast<float>(n);
    for (std::size_t i = 0; i < n; ++i) {
        to[i] += in[i] * (from + step * static_cast<float>(i));
    }
}

// The same from 16-bit samples (AudioBuffer::pcm16): each is first made the float it stands for
// (k * 2^-15, exact), so the sums are bit for bit those of the float samples.
inline float pcm16Float(std::int16_t k) {
    return static_cast<float>(k) * AudioBuffer::kPcm16Scale;
}
inline void mixAdd(float* __restrict to, const std::int16_t* __restrict in, float gain,
                   std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        to[i + 0] += pcm16Float(in[i + 0]) * gain;
        to[i + 1] += pcm16Float(in[i + 1]) * gain;
        to[i + 2] += pcm16Float(in[i + 2]) * gain;
        to[i + 3] += pcm16Float(in[i + 3]) * gain;
        to[i + 4] += pcm16Float(in[i + 4]) * gain;
        to[i + 5] += pcm16Float(in[i + 5]) * gain;
        to[i + 6] += pcm16Float(in[i + 6]) * gain;
        to[i + 7] += pcm16Float(in[i + 7]) * gain;
    }
    for (; i < n; ++i) {
        to[i] += pcm16Float(in[i]) * gain;
    }
}
inline void mixAddRamp(float* __restrict to, const std::int16_t* __restrict in, float from,
                       float until, std::size_t n) {
    const float step = n == 0 ? 0.0F : (until - from) / static_cast<float>(n);
    for (std::size_t i = 0; i < n; ++i) {
        to[i] += pcm16Float(in[i]) * (from + step * static_cast<float>(i));
    }
}

} // namespace kivo
