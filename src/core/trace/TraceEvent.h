#pragma once

#include "core/model/InteractionEvent.h"
#include "core/model/ScrollEvent.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace kivo {

// Trace format versions. Version 2 opens with the version line {"version":2} and stores evdev
// KEY_* codes in keyDown and keyUp lines (keyUp: a typing key's release, read by this Kivo and
// later ones; earlier ones refuse the line as an unknown kind). Version 1, a file without a version
// line, stored macOS virtual key codes there; it is still read, its codes converted
// (Version1KeyCodes.h). Every other line is the same in both.
enum class TraceVersion : std::uint8_t { v1 = 1, v2 = 2 };
inline constexpr TraceVersion kCurrentTraceVersion = TraceVersion::v2;

// One line of a recorded input trace: what the live input sources would have handed on, and
// when. Plain value; the replay stamps the time into the event it delivers.
struct TraceEvent {
    enum class Kind : std::uint8_t {
        scroll,         // `scroll` (timestamp left 0; the replay sets it)
        keyDown,        // `interaction` holds the case and its payload
        specialKeyDown, //
        leftMouseDown,  //
        mouseDragged,   //
        leftMouseUp,    //
        rightMouseDown, //
        otherMouseDown, //
        keyUp,          //
        touch,          // `touch`: one contact frame of the touchpad
    };

    // One touchpad contact frame: how many fingers rest on the pad and where the first one is,
    // in normalised pad coordinates (0 … 1, x to the right, y upwards).
    struct Touch {
        int count = 0;
        float x = 0.0F;
        float y = 0.0F;
        friend bool operator==(const Touch&, const Touch&) = default;
    };

    double t = 0.0; // seconds since the start of the trace, never decreasing along a trace
    Kind kind = Kind::scroll;
    ScrollEvent scroll;
    InteractionEvent interaction;
    Touch touch;
};

// The kind's name as written in traces ("scroll", "keyDown", ..., "touch").
std::string_view toString(TraceEvent::Kind kind);

// The kind a trace line names, if any (names are case-sensitive).
std::optional<TraceEvent::Kind> traceKindNamed(std::string_view name);

// The trace kind that records an interaction of this kind.
TraceEvent::Kind traceKindOf(InteractionEvent::Kind kind);

// True for the kinds that go to the interaction controller (keys, buttons, drags).
bool isInteraction(TraceEvent::Kind kind);

} // namespace kivo
