#pragma once

namespace kivo {

// Where a sound sits between the left (−1) and the right (+1) speaker, 0 in the middle. A sound
// that moves while it plays goes from `from` to `to` over its length (a swipe); a still one has
// both equal. Heard only with spatial sound on; the mixer clamps positions to −1 … 1.
struct Placement {
    float from = 0.0F;
    float to = 0.0F;

    static constexpr Placement at(float position) { return {position, position}; }
    static constexpr Placement moving(float start, float end) { return {start, end}; }

    friend bool operator==(const Placement&, const Placement&) = default;
};

} // namespace kivo
