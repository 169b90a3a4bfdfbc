#include "core/audio/engine/EngineState.h"

namespace kivo {

const char* toString(EngineState state) {
    switch (state) {
    case EngineState::stopped:
        return "stopped";
    case EngineState::running:
        return "running";
    case EngineState::paused:
        return "paused";
    case EngineState::failed:
        return "failed";
    }
    return "unknown";
}

} // namespace kivo
