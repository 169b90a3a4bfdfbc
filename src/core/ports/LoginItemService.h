#pragma once

#include <cstdint>
#include <string>

namespace kivo {

// The user's login items: whether Kivo starts with the session, and registering or removing it.
// On Linux an XDG autostart entry; the in-memory fake in tests.
//
// Threads: main thread only.
class LoginItemService {
public:
    // What the system holds now, read fresh on every call.
    enum class Status : std::uint8_t { notRegistered, enabled, requiresApproval, notFound };

    // The outcome of a register or unregister call: empty `error` means it succeeded;
    // otherwise `error` is the system's description of why not (for the log line).
    struct Outcome {
        std::string error;
        bool ok() const { return error.empty(); }
    };

    virtual ~LoginItemService() = default;
    virtual Status status() const = 0;
    virtual Outcome registerItem() = 0;
    virtual Outcome unregisterItem() = 0;
};

} // namespace kivo
