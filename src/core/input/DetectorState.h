#pragma once

#include <cstdint>

namespace kivo {

// Life of the global input detector.
//   stopped  → starting   start() creates the input thread
//   starting → running    the thread installed the input source
//   starting → stopped    the source could not be installed (the thread has ended)
//   running  → stopping   stop() asks the thread to leave its loop
//   stopping → stopped    the thread uninstalled the source and ended
enum class DetectorState : std::uint8_t { stopped, starting, running, stopping };

const char* toString(DetectorState state);

} // namespace kivo
