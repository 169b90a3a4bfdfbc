#pragma once

// RepeatingTimer on a Qt timer of the main thread's event loop. A tolerance of a third of the
// interval or more takes a coarse timer, which lets Qt move the wake-up by up to 5 % to share
// it with others; anything tighter gets a precise one.
//
// Threads: main thread only (the thread running the event loop).

#include "app/delegate/RepeatingTimer.h"

namespace kivo {

std::unique_ptr<RepeatingTimer>
makeQtRepeatingTimer(double intervalSeconds, double toleranceSeconds, std::function<void()> tick);

} // namespace kivo
