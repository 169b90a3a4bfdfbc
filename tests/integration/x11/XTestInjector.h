#pragma once

// Injects input into an X server through XTest, each request synchronised with the server.
// Kept apart from the tests because Xlib's macros collide with GoogleTest's names.

#include <string>

struct _XDisplay;

namespace kivo::test {

class XTestInjector {
public:
    explicit XTestInjector(const std::string& display);
    ~XTestInjector();
    XTestInjector(const XTestInjector&) = delete;
    XTestInjector& operator=(const XTestInjector&) = delete;

    bool connected() const { return display_ != nullptr; }
    void key(unsigned evdevCode, bool down);
    void button(unsigned number, bool down);
    void click(unsigned number);
    void move(int dx, int dy);
    void setAutoRepeat(unsigned delayMs, unsigned intervalMs);
    void disconnect();

private:
    _XDisplay* display_ = nullptr;
};

} // namespace kivo::test
