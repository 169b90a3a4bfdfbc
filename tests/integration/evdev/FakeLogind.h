#pragma once

// A stand-in logind on a private bus (support/kivo_test/PrivateBus.h), for the session-activity
// tests: this machine has no system bus, and the tests must not depend on the caller's real
// session.

#include "support/kivo_test/PrivateBus.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kivo::test {

// Owns org.freedesktop.login1 on the bus and answers what the session monitor and the lock
// watcher ask: the session of a process (or, if it does not know the process, the user's
// display session) and the session's Active and LockedHint properties (Get and GetAll).
// setActive and setLocked announce changes as logind does.
class FakeLogind {
public:
    static constexpr const char* sessionPath = "/org/freedesktop/login1/session/_7";

    enum class Knows { process, onlyTheUsersDisplay };
    enum class Announce { withValue, byInvalidation };

    FakeLogind(const std::string& address, Knows knows, bool active = true, bool locked = false);
    ~FakeLogind();
    FakeLogind(const FakeLogind&) = delete;
    FakeLogind& operator=(const FakeLogind&) = delete;

    bool ready() const { return ready_.load(); }
    void setActive(bool active, Announce announce = Announce::withValue);
    void setLocked(bool locked, Announce announce = Announce::withValue);

private:
    void run(const std::string& address);
    void announce(const char* property, Announce announce);

    Knows knows_;
    std::atomic<bool> active_;
    std::atomic<bool> locked_;
    std::atomic<bool> ready_{false};
    std::atomic<bool> stop_{false};
    struct Pending {
        const char* property; // "Active" or "LockedHint"
        Announce announce;
    };
    std::mutex lock_;              // guards pending_
    std::vector<Pending> pending_; // announcements to send, in order
    int wakeFd_ = -1;
    std::thread thread_;
    std::mutex readyLock_;
    std::condition_variable readyChanged_;
};

} // namespace kivo::test
