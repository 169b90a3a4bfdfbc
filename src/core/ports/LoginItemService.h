#pragma once

#include "core/util/Result.h"

#include <cstdint>

namespace kivo {

// The user's login items: whether Kivo starts with the session, and registering or removing it.
// On Linux an XDG autostart entry; the in-memory fake in tests.
//
// Threads: main thread only.
class LoginItemService {
public:
    // What the system holds now, read fresh on every call.
    enum class Status : std::uint8_t { notRegistered, enabled, requiresApproval, notFound };

    virtual ~LoginItemService() = default;
    virtual Status status() const = 0;
    // A failure is the system's description of why not (for the log line).
    virtual Result<void> registerItem() = 0;
    virtual Result<void> unregisterItem() = 0;
};

} // namespace kivo
