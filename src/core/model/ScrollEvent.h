#pragma once

#include <cstdint>

namespace kivo {

// One scroll event as the input detector hands it to the scroll pipeline. Plain value, copied
// across nothing but the event-tap thread.
struct ScrollEvent {
    double timestamp = 0.0;    // seconds, Clock::now() when the input thread handled the event
    double lineDelta = 0.0;    // lines, dominant axis, sign kept (notched wheels)
    double pixelDelta = 0.0;   // points, dominant axis, sign kept
    bool isContinuous = false; // trackpad / smooth scrolling: pixelDelta is the meaningful value
    std::int64_t phase =
        0; // 0 none (wheel), 1 began, 2 changed, 4 ended, 8 cancelled, 128 may begin
    std::int64_t momentumPhase = 0; // 0 none, 1 begin, 2 continue, 3 end
};

// Scroll phase bits as the input sources report them.
namespace scroll_phase {
inline constexpr std::int64_t none = 0;
inline constexpr std::int64_t began = 1;
inline constexpr std::int64_t changed = 2;
inline constexpr std::int64_t ended = 4;
inline constexpr std::int64_t cancelled = 8;
inline constexpr std::int64_t mayBegin = 128;
} // namespace scroll_phase

} // namespace kivo
