#include "core/trace/TraceEvent.h"

#include <array>

namespace kivo {

namespace {

// Every trace kind once: its name in trace files and, for keys and buttons, the interaction it
// carries. The writer, the reader and the recorder all look kinds up here.
struct KindEntry {
    TraceEvent::Kind kind;
    std::string_view name;
    std::optional<InteractionEvent::Kind> interaction;
};

constexpr std::array kKinds{
    KindEntry{TraceEvent::Kind::scroll, "scroll", std::nullopt},
    KindEntry{TraceEvent::Kind::keyDown, "keyDown", InteractionEvent::Kind::keyDown},
    KindEntry{TraceEvent::Kind::specialKeyDown, "specialKeyDown",
              InteractionEvent::Kind::specialKeyDown},
    KindEntry{TraceEvent::Kind::leftMouseDown, "leftMouseDown",
              InteractionEvent::Kind::leftMouseDown},
    KindEntry{TraceEvent::Kind::mouseDragged, "mouseDragged", InteractionEvent::Kind::mouseDragged},
    KindEntry{TraceEvent::Kind::leftMouseUp, "leftMouseUp", InteractionEvent::Kind::leftMouseUp},
    KindEntry{TraceEvent::Kind::rightMouseDown, "rightMouseDown",
              InteractionEvent::Kind::rightMouseDown},
    KindEntry{TraceEvent::Kind::otherMouseDown, "otherMouseDown",
              InteractionEvent::Kind::otherMouseDown},
    KindEntry{TraceEvent::Kind::keyUp, "keyUp", InteractionEvent::Kind::keyUp},
    KindEntry{TraceEvent::Kind::touch, "touch", std::nullopt},
};

} // namespace

std::string_view toString(TraceEvent::Kind kind) {
    for (const auto& entry : kKinds) {
        if (entry.kind == kind) {
            return entry.name;
        }
    }
    return "unknown";
}

std::optional<TraceEvent::Kind> traceKindNamed(std::string_view name) {
    for (const auto& entry : kKinds) {
        if (entry.name == name) {
            return entry.kind;
        }
    }
    return std::nullopt;
}

TraceEvent::Kind traceKindOf(InteractionEvent::Kind kind) {
    for (const auto& entry : kKinds) {
        if (entry.interaction == kind) {
            return entry.kind;
        }
    }
    return TraceEvent::Kind::otherMouseDown;
}

bool isInteraction(TraceEvent::Kind kind) {
    return kind != TraceEvent::Kind::scroll && kind != TraceEvent::Kind::touch;
}

} // namespace kivo
