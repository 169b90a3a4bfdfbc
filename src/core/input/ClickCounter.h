#pragma once

#include <cstdint>

namespace kivo {

// Counts multi-clicks the way desktops do: a press of the same button within the double-click
// interval of the previous press and within a few pixels of it continues the count (2 double,
// 3 triple, …); anything else starts again at 1. Times in seconds, positions in pixels.
// Not thread-safe: owned by the input thread.
class ClickCounter {
public:
    static constexpr double kDefaultInterval = 0.4; // s, the desktops' double-click time
    static constexpr double kDefaultDistance = 5.0; // px, per axis

    explicit ClickCounter(double interval = kDefaultInterval, double distance = kDefaultDistance)
        : interval_(interval), distance_(distance) {}

    // Registers a press and returns its click count (≥ 1).
    std::int64_t press(std::uint32_t button, double time, double x, double y);

private:
    double interval_;
    double distance_;
    bool any_ = false;
    std::uint32_t button_ = 0;
    double time_ = 0.0;
    double x_ = 0.0;
    double y_ = 0.0;
    std::int64_t count_ = 0;
};

} // namespace kivo
