#pragma once

#include "core/util/EventFd.h"

#include <condition_variable>
#include <csignal>
#include <functional>
#include <mutex>
#include <thread>

namespace kivo::cli {

// Turns SIGINT, SIGTERM and SIGHUP into a request to end the command as at its normal end (a
// trace flushed, a partial render removed). Create it before any other thread is started: it
// blocks the three signals in the calling thread, which every later thread inherits, and takes
// them on a watcher thread of its own through a signalfd, so no handler ever interrupts the
// input or sound threads. A second signal while the first is being handled ends the process at
// once, as if nothing had caught it, after removing the temporary files of unfinished outputs
// (ReplacementFile) and the staging folders of an unfinished pack import (StagingFolder). The
// destructor stops the watcher and unblocks the signals.
//
// Threads: construct and destroy on the main thread; received() and waitFor() from any thread;
// the stop callback runs on the watcher thread.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Runs `callback` on the watcher thread when the first signal arrives (at once, on the
    // calling thread, if one already has). One callback; a later call replaces it, and once it
    // returns the replaced one is not running. Keep it short: it runs under the watcher's lock.
    void onStop(std::function<void()> callback);
    // The signal that asked to stop, 0 while none has.
    int received() const;
    // Waits until a signal arrives or `seconds` have passed (no limit when not positive).
    // Returns received().
    int waitFor(double seconds) const;

    // "SIGINT", "SIGTERM" or "SIGHUP".
    static const char* name(int signal);

private:
    void watch();

    sigset_t signals_{};
    sigset_t previousMask_{};
    int signalFd_ = -1;
    EventFd quit_;
    mutable std::mutex lock_;
    mutable std::condition_variable arrived_;
    int received_ = 0;               // guarded by lock_
    std::function<void()> callback_; // guarded by lock_
    std::thread watcher_;
};

// The exit status of a command ended by `signal`, as a shell reports a process it killed.
inline int exitStatusForSignal(int signal) {
    return 128 + signal;
}

} // namespace kivo::cli
