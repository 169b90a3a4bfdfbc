#pragma once

#include "core/util/Result.h"

#include <memory>
#include <optional>
#include <string>

struct sd_bus;
struct sd_bus_message;
struct sd_bus_slot;

namespace kivo::evdev {

// Follows whether this user's session is the active one on its seat: logind's "Active"
// property of the session, over the system bus. While another session (a second user, the
// greeter) is in front, the input devices belong to it and Kivo must not hear them.
//
// The session is the one this process belongs to, or — for a program started outside any
// session, as desktop autostart entries run by the user's service manager are — the user's
// display session.
//
// Threads: one thread at a time (the input source's input thread).
class LogindSessionMonitor {
public:
    // busAddress empty: the system bus; otherwise a D-Bus address (tests run their own bus).
    // Refused, in one line, when logind or the session cannot be found.
    static Result<std::unique_ptr<LogindSessionMonitor>> open(const std::string& busAddress);
    ~LogindSessionMonitor();
    LogindSessionMonitor(const LogindSessionMonitor&) = delete;
    LogindSessionMonitor& operator=(const LogindSessionMonitor&) = delete;

    // Becomes readable (EPOLLIN) when bus traffic waits; call process() then.
    int fd() const;
    bool active() const { return active_; }
    const std::string& sessionPath() const { return sessionPath_; }

    // Handles whatever the bus has queued. Returns the new value when Active changed since
    // the last call. Never blocks except for a short property read after an invalidation.
    std::optional<bool> process();

    // Reads one PropertiesChanged signal of the session; for the bus callback only.
    void takePropertiesChanged(sd_bus_message* message);

private:
    LogindSessionMonitor(sd_bus* bus, std::string sessionPath)
        : bus_(bus), sessionPath_(std::move(sessionPath)) {}
    bool readActive(bool& active);

    sd_bus* bus_;
    sd_bus_slot* match_ = nullptr;
    std::string sessionPath_;
    bool active_ = true;
    bool reported_ = true; // the value process() last returned (or the initial one)
    bool invalidated_ = false;
};

} // namespace kivo::evdev
