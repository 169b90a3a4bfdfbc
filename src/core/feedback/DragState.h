#pragma once

#include <cstdint>

namespace kivo {

// The left-button drag as the interaction controller tracks it.
//
// Transitions:
//   idle     -> dragging  on the first mouseDragged (start sound, ambience, pulse with tick)
//   dragging -> idle      on leftMouseUp (drop sound, pulse with tick)
//   dragging -> idle      on leftMouseDown, without drop feedback (a release the input missed)
//   idle     -> idle      on leftMouseUp / leftMouseDown (the ambience is stopped regardless)
// rightMouseDown, otherMouseDown, keyDown and specialKeyDown never change the state.
enum class DragState : std::uint8_t { idle, dragging };

constexpr const char* toString(DragState state) {
    switch (state) {
    case DragState::idle:
        return "idle";
    case DragState::dragging:
        return "dragging";
    }
    return "unknown";
}

} // namespace kivo
