#pragma once

// An XEmbed system tray as older panels provide it: owns the _NET_SYSTEM_TRAY_S0 selection,
// announces itself with a MANAGER message, and docks every icon that asks (reparents it into
// its own mapped window at the top right of the screen). It also moves the pointer and presses
// buttons over the docked icon through XTest. Xlib stays inside the .cpp (its macros collide
// with GoogleTest's names).
//
// Threads: the tray serves its X connection on its own thread; the other calls are the test's.

#include <atomic>
#include <memory>
#include <string>
#include <thread>

struct _XDisplay;

namespace kivo::test {

class XEmbedTray {
public:
    explicit XEmbedTray(const std::string& display);
    ~XEmbedTray();
    XEmbedTray(const XEmbedTray&) = delete;
    XEmbedTray& operator=(const XEmbedTray&) = delete;

    // True once the selection is ours.
    bool running() const { return running_; }
    // The window docked last, 0 before any.
    unsigned long dockedIcon() const { return docked_.load(); }

    // XTest over the docked icon's centre: a button press and release (1 left, 3 right,
    // 4 and 5 the wheel's up and down notches).
    void clickOverIcon(unsigned button);

    static constexpr int kIconSize = 22;
    static constexpr int kTrayX = 900; // the tray window's top left on the 1024 × 768 screen
    static constexpr int kTrayY = 0;

private:
    void serve();

    _XDisplay* tray_ = nullptr;  // the tray's own connection, used on its thread
    _XDisplay* input_ = nullptr; // the XTest connection, used on the test's thread
    unsigned long window_ = 0;
    int wakeFds_[2] = {-1, -1};
    std::atomic<bool> running_{false};
    std::atomic<unsigned long> docked_{0};
    std::thread thread_;
};

} // namespace kivo::test
