#pragma once

namespace kivo {

// Whether this user may read the desktop's input. On Linux both of the platform's permissions
// mean "the input devices are readable": trusted = the input source can read at least one
// pointing device (or an X11 session lets the X11 source run); input monitoring = a keyboard
// can be read, which typing sounds need. Checks open nothing and never prompt.
//
// The prompt and the help page are the application's (they need the desktop session), not
// this check's. Threads: callable from any thread.
class PermissionGate {
public:
    virtual ~PermissionGate() = default;

    // The global input detector can start.
    virtual bool isTrusted() const = 0;

    // Key events will arrive (a keyboard device is readable, or the X11 source runs).
    virtual bool canMonitorInput() const = 0;
};

} // namespace kivo
