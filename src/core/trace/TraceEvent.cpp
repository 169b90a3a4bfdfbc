#include "core/trace/TraceEvent.h"

namespace kivo {

std::string_view toString(TraceEvent::Kind kind) {
    switch (kind) {
    case TraceEvent::Kind::scroll:
        return "scroll";
    case TraceEvent::Kind::keyDown:
        return "keyDown";
    case TraceEvent::Kind::specialKeyDown:
        return "specialKeyDown";
    case TraceEvent::Kind::leftMouseDown:
        return "leftMouseDown";
    case TraceEvent::Kind::mouseDragged:
        return "mouseDragged";
    case TraceEvent::Kind::leftMouseUp:
        return "leftMouseUp";
    case TraceEvent::Kind::rightMouseDown:
        return "rightMouseDown";
    case TraceEvent::Kind::otherMouseDown:
        return "otherMouseDown";
    case TraceEvent::Kind::touch:
        return "touch";
    }
    return "unknown";
}

bool isInteraction(TraceEvent::Kind kind) {
    return kind != TraceEvent::Kind::scroll && kind != TraceEvent::Kind::touch;
}

} // namespace kivo
