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

// The drag ambience as the interaction controller believes it, while a drag is held.
//
// Transitions:
//   off     -> playing  drag start with the master and drag sounds on, drags not quiet
//   off     -> held     the same start while drags are quiet (QuietFlags): it would play
//   playing -> held     drags become quiet (the loop is stopped; QuietState stops it too)
//   held    -> playing  the quiet ends during the drag: the loop fades in again, without a
//                       start sound (or -> off when the master or drag sounds are off by then)
//   any     -> off      leftMouseUp / leftMouseDown (the loop is stopped regardless)
enum class DragAmbience : std::uint8_t { off, playing, held };

constexpr const char* toString(DragAmbience ambience) {
    switch (ambience) {
    case DragAmbience::off:
        return "off";
    case DragAmbience::playing:
        return "playing";
    case DragAmbience::held:
        return "held";
    }
    return "unknown";
}

} // namespace kivo
