#pragma once

// What the sample player's source files share: the clamping of volumes, the category index, and
// the gate through which tasks on the timer queues reach the player. Included by the player's
// own .cpp files only.

#include "core/audio/player/SamplePlayer.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

namespace kivo::sample_player_detail {

// Volumes and gains arrive from settings and callers as nominal 0 ... 1; anything else (and
// NaN, which would silence or poison the mix) is brought into range here and only here.
inline float clampUnit(float value) {
    return std::isnan(value) ? 0.0F : std::clamp(value, 0.0F, 1.0F);
}

inline float clampUnit(double value) {
    return clampUnit(static_cast<float>(value));
}

inline std::size_t indexOf(SoundCategory category) {
    return caseIndex(category);
}

} // namespace kivo::sample_player_detail

namespace kivo {

// Lets tasks on other threads reach the player while it exists and never after: the destructor
// clears `player` under `entry`, waiting for a task that is inside.
struct SamplePlayer::Gate {
    std::mutex entry;
    SamplePlayer* player = nullptr;
};

template <typename F> void SamplePlayer::postGated(TimerQueue& queue, double delay, F&& action) {
    queue.postAfter(delay, [gate = gate_, action = std::forward<F>(action)] {
        std::lock_guard entry(gate->entry);
        if (gate->player != nullptr) {
            action(*gate->player);
        }
    });
}

} // namespace kivo
