#include "core/input/ClickCounter.h"

#include <cmath>

namespace kivo {

std::int64_t ClickCounter::press(std::uint32_t button, double time, double x, double y) {
    const bool continues = any_ && button == button_ && time - time_ <= interval_ &&
                           std::fabs(x - x_) <= distance_ && std::fabs(y - y_) <= distance_;
    count_ = continues ? count_ + 1 : 1;
    any_ = true;
    button_ = button;
    time_ = time;
    x_ = x;
    y_ = y;
    return count_;
}

} // namespace kivo
