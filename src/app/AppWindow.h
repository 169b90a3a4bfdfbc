#pragma once

// A window the delegate creates once and only hides when it is closed: the settings window,
// the About window and the onboarding window. The delegate reaches each through this
// interface, so the windows' toolkit (Widgets or QML) stays out of the delegate and tests can
// hand it recording windows.
//
// Threads: main thread only.

namespace kivo {

class AppWindow {
public:
    virtual ~AppWindow() = default;
    // Shows the window where it was last left (centred the first time), raises it and
    // activates it.
    virtual void show() = 0;
    // Hides the window; it keeps its state and position for the next show().
    virtual void close() = 0;
    virtual bool isVisible() const = 0;
};

} // namespace kivo
