#include "core/input/DetectorState.h"

namespace kivo {

const char* toString(DetectorState state) {
    switch (state) {
    case DetectorState::stopped:
        return "stopped";
    case DetectorState::starting:
        return "starting";
    case DetectorState::running:
        return "running";
    case DetectorState::stopping:
        return "stopping";
    }
    return "unknown";
}

} // namespace kivo
