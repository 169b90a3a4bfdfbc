#pragma once

namespace kivo {

// The engine's running state, as its owner sees it.
// Transitions:
//   stopped --start ok--> running          stopped --start fails--> failed
//   running --pause--> paused              paused  --start ok--> running
//   running/paused/failed --stop--> stopped
//   running --output lost its device--> failed
//   failed  --start ok, or the output reopened by itself--> running
//   paused  --start fails--> failed
enum class EngineState { stopped, running, paused, failed };

const char* toString(EngineState state);

} // namespace kivo
