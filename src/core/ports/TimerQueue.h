#pragma once

// A background queue that runs tasks after a delay, one at a time, on its own thread. The
// sample player's idle check and drag-ambience fade steps run on two of them. Tests use a manual
// queue driven by a fake clock instead, so no test waits for real time to pass.

#include "core/ports/DelayedTaskQueue.h"

namespace kivo {

// The delayed-task interface and nothing more: any DelayedTaskQueue (the main queue included)
// can stand in where a timer queue is asked for.
using TimerQueue = DelayedTaskQueue;

} // namespace kivo
