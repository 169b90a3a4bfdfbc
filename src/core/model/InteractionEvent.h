#pragma once

#include "core/model/KeyCodes.h"

#include <cstdint>

namespace kivo {

// One key or mouse event as the input detector hands it to the interaction controller.
// A closed set of cases; the payload fields that a case does not use stay zero.
struct InteractionEvent {
    enum class Kind : std::uint8_t {
        keyDown,        // keyCode (evdev KEY_* code), isRepeat
        leftMouseDown,  // clickState: 1 single, 2 double, 3 triple, ...
        mouseDragged,   // dx, dy: points moved since the previous event, left button held
        specialKeyDown, // a modifier press, or a media / special-function key press
        leftMouseUp,
        rightMouseDown,
        otherMouseDown,
        keyUp, // keyCode: a typing key came back up (never for modifiers or media keys)
    };

    Kind kind = Kind::keyDown;
    KeyCode keyCode = key::reserved;
    bool isRepeat = false;
    std::int64_t clickState = 0;
    double dx = 0.0;
    double dy = 0.0;
    // Mouse events: the pointer's horizontal place on the screen, 0 at the left edge, 1 at the
    // right edge; 0.5 where it is not known (and on key events). Places the sound between the
    // speakers when spatial sound is on.
    double screenX = 0.5;

    static InteractionEvent keyDown(KeyCode keyCode, bool isRepeat) {
        return {Kind::keyDown, keyCode, isRepeat, 0, 0.0, 0.0, 0.5};
    }
    static InteractionEvent leftMouseDown(std::int64_t clickState) {
        return {Kind::leftMouseDown, key::reserved, false, clickState, 0.0, 0.0, 0.5};
    }
    static InteractionEvent mouseDragged(double dx, double dy) {
        return {Kind::mouseDragged, key::reserved, false, 0, dx, dy, 0.5};
    }
    static InteractionEvent specialKeyDown() {
        return {Kind::specialKeyDown, key::reserved, false, 0, 0.0, 0.0, 0.5};
    }
    static InteractionEvent leftMouseUp() {
        return {Kind::leftMouseUp, key::reserved, false, 0, 0.0, 0.0, 0.5};
    }
    static InteractionEvent rightMouseDown() {
        return {Kind::rightMouseDown, key::reserved, false, 0, 0.0, 0.0, 0.5};
    }
    static InteractionEvent otherMouseDown() {
        return {Kind::otherMouseDown, key::reserved, false, 0, 0.0, 0.0, 0.5};
    }
    static InteractionEvent keyUp(KeyCode keyCode) {
        return {Kind::keyUp, keyCode, false, 0, 0.0, 0.0, 0.5};
    }

    friend bool operator==(const InteractionEvent&, const InteractionEvent&) = default;
};

// Name of a kind as it appears in traces ("keyDown", "leftMouseDown", ...).
const char* toString(InteractionEvent::Kind kind);

} // namespace kivo
