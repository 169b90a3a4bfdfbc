#pragma once

#include "core/input/DetectorState.h"
#include "core/input/RawInputConverter.h"
#include "core/ports/Clock.h"
#include "core/ports/InputDetector.h"
#include "core/ports/InputSource.h"
#include "core/ports/LogSink.h"
#include "core/util/EventFd.h"

#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <thread>

namespace kivo {

// Listens, system-wide and read-only, to scroll, key and mouse input through an InputSource on a
// dedicated input thread, converts each raw event (RawInputConverter) and hands the result
// synchronously, on that thread, to the scroll or the interaction handler.
//
// Threads:
// - main thread: constructor, destructor, setHandlers (while stopped), start, stop, isRunning,
//   state, hasSource.
// - input thread (named threadName(), OS name osThreadName()): installs the source, runs an
//   epoll loop over the source's descriptor and a wake-up eventfd, runs every callback, one
//   event at a time, and uninstalls the source.
// `stopping_` is the only field both threads touch while the other may write; stateLock_
// guards it. start and stop hand over through the ready promise and the thread's join.
class GlobalInputDetector final : public InputDetector {
public:
    // `threadName` is the application identifier followed by ".InputTap". The source, clock and
    // log must outlive the detector (its destructor still stops the thread).
    GlobalInputDetector(InputSource& source, const Clock& clock, LogSink& log,
                        std::string threadName);
    ~GlobalInputDetector() override; // stops the thread if it runs
    GlobalInputDetector(const GlobalInputDetector&) = delete;
    GlobalInputDetector& operator=(const GlobalInputDetector&) = delete;

    // The converter reads the handlers on the input thread without a lock, so they are only
    // replaced while stopped; a call while running is a programming error (asserted in debug
    // builds) and changes nothing.
    void setHandlers(ScrollCallback scroll, InteractionCallback interaction) override;

    // Starts the input thread and blocks until it has installed the source (true) or failed
    // (false, after logging why). While running, returns true at once and starts nothing.
    bool start() override;

    // Blocks until the input thread has uninstalled the source, logged the stopped line and
    // ended; no callback runs after it returns. A no-op while stopped.
    void stop() override;

    // The last start succeeded and no stop followed.
    bool isRunning() const override { return running_.load(std::memory_order_acquire); }
    DetectorState state() const { return state_.load(std::memory_order_acquire); }
    // The source is installed and its loop alive (false once the source failed for good).
    bool hasSource() const { return sourceInstalled_.load(std::memory_order_acquire); }

    // The desktop's width in pixels, for placing mouse sounds from sources that report only
    // relative motion (RawInputConverter::setDesktopWidth). Any thread.
    void setDesktopWidth(double px) { converter_.setDesktopWidth(px); }

    // The wake step's repair (main thread): when running but the source has died (its server
    // went away, its devices vanished during sleep), stops and starts again. Returns true when
    // it restarted and the source is installed anew; false when nothing needed doing or the
    // restart failed (then the detector is stopped and a later start may try again).
    bool restartIfSourceLost();

    const std::string& threadName() const { return threadName_; }
    const std::string& osThreadName() const { return osThreadName_; }

    // Linux keeps 15 bytes of a thread name: the full name when it fits, else the identifier's
    // last component (cut to 6 bytes) followed by ".InputTap".
    static std::string shortThreadName(const std::string& fullName);

private:
    void threadBody(std::promise<bool>* ready);
    bool installSource(int epollFd);
    void runLoop(int epollFd);
    bool stopRequested();

    InputSource& source_;
    LogSink& log_;
    ScrollCallback onScroll_;           // read by converter_ on the input thread
    InteractionCallback onInteraction_; // read by converter_ on the input thread
    const std::string threadName_;
    const std::string osThreadName_;
    RawInputConverter converter_;

    std::atomic<bool> running_{false};
    std::atomic<DetectorState> state_{DetectorState::stopped};
    std::atomic<bool> sourceInstalled_{false};
    std::thread thread_;
    EventFd wake_ = EventFd::closed(); // stop's request to leave the loop; a fresh one per start

    std::mutex stateLock_;
    bool stopping_ = false; // guarded by stateLock_
};

} // namespace kivo
