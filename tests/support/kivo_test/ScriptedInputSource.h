#pragma once

// Test doubles for the input ports: a source whose events the test queues and whose descriptor
// the test makes readable, and a frame source that records its calls.

#include "core/ports/ContactFrameSource.h"
#include "core/ports/InputSource.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace kivo::test {

using RawEvent = std::variant<RawScroll, RawKey, RawButton, RawMotion, RawDevice>;

inline void deliverTo(InputSink& sink, const RawEvent& event) {
    std::visit(
        [&](const auto& e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, RawScroll>) {
                sink.onScroll(e);
            } else if constexpr (std::is_same_v<T, RawKey>) {
                sink.onKey(e);
            } else if constexpr (std::is_same_v<T, RawButton>) {
                sink.onButton(e);
            } else if constexpr (std::is_same_v<T, RawMotion>) {
                sink.onMotion(e);
            } else {
                sink.onDevice(e);
            }
        },
        event);
}

// Events queued with push() are delivered by dispatch() on the detector's thread; waitDispatched
// blocks the test until the thread has handed all of them on (no sleeping, no time-outs: a
// hang is ctest's to report).
class ScriptedInputSource final : public InputSource {
public:
    ScriptedInputSource() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~ScriptedInputSource() override { close(fd_); }

    bool installSucceeds = true;
    bool failAfterDispatch = false; // dispatch reports the source dead

    const char* name() const override { return "scripted"; }

    Result<void> install(InputSink& sink) override {
        std::lock_guard guard(lock_);
        ++installs_;
        installThreads_.push_back(gettid());
        if (!installSucceeds) {
            return fail("no device");
        }
        sink_ = &sink;
        installed_ = true;
        return {};
    }
    int pollFd() const override { return fd_; }
    bool dispatch() override {
        std::uint64_t counter = 0;
        [[maybe_unused]] const ssize_t got = read(fd_, &counter, sizeof counter);
        for (;;) {
            RawEvent next;
            {
                std::lock_guard guard(lock_);
                if (pending_.empty()) {
                    break;
                }
                next = pending_.front();
                pending_.pop_front();
            }
            deliverTo(*sink_, next);
            std::lock_guard guard(lock_);
            ++dispatched_;
            changed_.notify_all();
        }
        return !failAfterDispatch;
    }
    void uninstall() override {
        std::lock_guard guard(lock_);
        ++uninstalls_;
        installed_ = false;
        sink_ = nullptr;
        changed_.notify_all();
    }

    // Test thread.
    void push(const RawEvent& event) {
        {
            std::lock_guard guard(lock_);
            pending_.push_back(event);
            ++pushed_;
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(fd_, &one, sizeof one);
    }
    void waitDispatched() {
        std::unique_lock guard(lock_);
        changed_.wait(guard, [&] { return dispatched_ == pushed_; });
    }
    void waitUninstalled() {
        std::unique_lock guard(lock_);
        changed_.wait(guard, [&] { return !installed_ && uninstalls_ > 0; });
    }
    int installs() const {
        std::lock_guard guard(lock_);
        return installs_;
    }
    int uninstalls() const {
        std::lock_guard guard(lock_);
        return uninstalls_;
    }
    // Kernel thread ids: unlike std::thread::id they are not reused as soon as a thread ends.
    std::vector<pid_t> installThreads() const {
        std::lock_guard guard(lock_);
        return installThreads_;
    }

private:
    int fd_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    InputSink* sink_ = nullptr;
    bool installed_ = false;
    std::deque<RawEvent> pending_;
    long pushed_ = 0;
    long dispatched_ = 0;
    int installs_ = 0;
    int uninstalls_ = 0;
    std::vector<pid_t> installThreads_;
};

// Records the detector's calls; the test delivers frames through frame().
class ScriptedContactFrameSource final : public ContactFrameSource {
public:
    Availability availability = Availability::available;
    std::optional<std::size_t> devices = 1;

    Availability open() override {
        ++opens;
        return availability;
    }
    std::optional<std::size_t> startDevices(FrameCallback onFrame) override {
        ++starts;
        if (devices) {
            callback_ = std::move(onFrame);
            running_ = *devices;
        }
        return devices;
    }
    void stopDevices() override {
        ++stops;
        running_ = 0;
    }
    std::size_t deviceCount() const override { return running_; }

    // Delivers one frame as the reader thread would (the test's thread stands in for it).
    void frame(const ContactFrame& f) const {
        if (callback_) {
            callback_(f);
        }
    }

    int opens = 0;
    int starts = 0;
    int stops = 0;

private:
    FrameCallback callback_;
    std::size_t running_ = 0;
};

} // namespace kivo::test
