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

namespace kivo::test {

// Owns org.freedesktop.login1 on the bus and answers what the session monitor asks: the
// session of a process (or, if it does not know the process, the user's display session) and
// the session's Active property. setActive announces changes as logind does.
class FakeLogind {
public:
    static constexpr const char* sessionPath = "/org/freedesktop/login1/session/_7";

    enum class Knows { process, onlyTheUsersDisplay };
    enum class Announce { withValue, byInvalidation };

    FakeLogind(const std::string& address, Knows knows, bool active = true);
    ~FakeLogind();
    FakeLogind(const FakeLogind&) = delete;
    FakeLogind& operator=(const FakeLogind&) = delete;

    bool ready() const { return ready_.load(); }
    void setActive(bool active, Announce announce = Announce::withValue);

private:
    void run(const std::string& address);

    Knows knows_;
    std::atomic<bool> active_;
    std::atomic<bool> ready_{false};
    std::atomic<bool> stop_{false};
    std::mutex lock_; // guards pending_
    int pending_ = 0; // announcements to send: 1 with value, 2 by invalidation
    int wakeFd_ = -1;
    std::thread thread_;
    std::mutex readyLock_;
    std::condition_variable readyChanged_;
};

} // namespace kivo::test
