#pragma once

#include "core/util/Result.h"

#include <cstdint>

namespace kivo {

// Neutral raw input as the Linux sources read it, before the detector turns it into
// ScrollEvent / InteractionEvent. Values keep the device's own conventions (evdev codes,
// libinput's scroll sign: positive is down / right); the detector does every conversion.

// Identifies one physical device for as long as it is attached. Sources pick the numbers;
// they only have to be unique among the devices attached at the same time.
using InputDeviceId = std::uint32_t;

enum class ScrollSourceKind : std::uint8_t {
    wheel,      // notched wheel: v120 counts notches (120 per notch)
    finger,     // touchpad two-finger scroll: values are pointer pixels, ends with a stop event
    continuous, // smooth-scrolling device (trackball, smooth wheel): pixels, may end with a stop
};

struct RawScroll {
    InputDeviceId device = 0;
    ScrollSourceKind source = ScrollSourceKind::wheel;
    double vertical = 0.0;       // positive scrolls down; wheel: degrees-like units, else pixels
    double horizontal = 0.0;     // positive scrolls right
    double v120Vertical = 0.0;   // wheel only: 120 per notch, positive down (high-resolution
    double v120Horizontal = 0.0; // wheels report fractions of 120); 0 for other sources
    // The device ended the scroll sequence (libinput's zero-valued terminating event, both
    // values are then 0). Only finger / continuous sources send it.
    bool stop = false;
};

struct RawKey {
    InputDeviceId device = 0;
    std::uint32_t code = 0; // evdev KEY_* code (linux/input-event-codes.h)
    std::int32_t value = 0; // 0 release, 1 press, 2 auto-repeat (as the kernel reports it)
};

struct RawButton {
    InputDeviceId device = 0;
    std::uint32_t code = 0; // evdev BTN_* code: BTN_LEFT 0x110, BTN_RIGHT 0x111, ...
    bool pressed = false;
};

// Pointer movement in pixels since the previous motion event (pointer acceleration applied, as
// the pointer moves on screen). Sources that can, deliver it whether or not a button is held;
// the detector keeps the pointer position for click counting and only forwards drags.
struct RawMotion {
    InputDeviceId device = 0;
    double dx = 0.0;
    double dy = 0.0;
};

// The pointer's absolute place, from sources that know it (the X11 server does; evdev devices
// report only relative motion). Pixels on the whole desktop, `x` from its left edge.
struct RawPointerPosition {
    double x = 0.0;
    double screenWidth = 0.0; // the desktop's width; 0 when unknown
};

struct RawDevice {
    InputDeviceId device = 0;
    bool added = true; // false: removed
};

// Receives the raw events. Called only on the input thread, from inside InputSource::dispatch,
// one event at a time in the order the devices produced them.
class InputSink {
public:
    virtual ~InputSink() = default;
    virtual void onScroll(const RawScroll& event) = 0;
    virtual void onKey(const RawKey& event) = 0;
    virtual void onButton(const RawButton& event) = 0;
    virtual void onMotion(const RawMotion& event) = 0;
    virtual void onDevice(const RawDevice& event) = 0;
    // Sources that know the pointer's absolute place report it now and then (the X11 source at
    // every button press); the rest never call it.
    virtual void onPointerPosition(const RawPointerPosition& /*position*/) {}
};

// One way of reading the desktop's input (evdev devices, an X11 server, a trace).
//
// Threads: install, pollFd, dispatch and uninstall are all called on the detector's input
// thread, in the order install → (dispatch)* → uninstall; never concurrently. name may be
// called from any thread. A source may be installed again after uninstall.
class InputSource {
public:
    virtual ~InputSource() = default;

    // Short human-readable name for log lines ("evdev", "xinput2", ...).
    virtual const char* name() const = 0;

    // Opens what the source reads (read-only; never grabs a device). A failure leaves nothing
    // open and says why in one line. The sink outlives the installation.
    virtual Result<void> install(InputSink& sink) = 0;

    // One descriptor that becomes readable (EPOLLIN) whenever dispatch has work, valid from a
    // successful install until uninstall. Sources with several descriptors or timers combine
    // them behind one epoll fd of their own.
    virtual int pollFd() const = 0;

    // Reads whatever is pending without blocking and delivers it to the sink synchronously.
    // May find nothing to do (spurious wake-ups are fine). Returns false when the source has
    // failed for good (server connection lost); the detector then leaves its loop.
    virtual bool dispatch() = 0;

    // Closes everything install opened. Delivers nothing.
    virtual void uninstall() = 0;
};

} // namespace kivo
