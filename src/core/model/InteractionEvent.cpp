#include "core/model/InteractionEvent.h"

namespace kivo {

const char* toString(InteractionEvent::Kind kind) {
    switch (kind) {
    case InteractionEvent::Kind::keyDown:
        return "keyDown";
    case InteractionEvent::Kind::leftMouseDown:
        return "leftMouseDown";
    case InteractionEvent::Kind::mouseDragged:
        return "mouseDragged";
    case InteractionEvent::Kind::specialKeyDown:
        return "specialKeyDown";
    case InteractionEvent::Kind::leftMouseUp:
        return "leftMouseUp";
    case InteractionEvent::Kind::rightMouseDown:
        return "rightMouseDown";
    case InteractionEvent::Kind::otherMouseDown:
        return "otherMouseDown";
    case InteractionEvent::Kind::keyUp:
        return "keyUp";
    }
    return "unknown";
}

} // namespace kivo
