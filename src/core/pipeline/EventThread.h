#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace kivo {

// A named thread that runs one handed-over job at a time and hands back when it is done: it
// stands for a live input thread (the event-tap thread, the touchpad reader thread) so that
// replayed events reach the controllers on their own thread, in order, while the replay stays
// deterministic (the caller waits for each event to be handled before the next step).
//
// Threads: run and the destructor on the owning thread; the job on this thread.
class EventThread {
public:
    // `osName` is the thread's name as the system shows it (at most 15 bytes are kept).
    explicit EventThread(std::string osName);
    ~EventThread(); // finishes the thread
    EventThread(const EventThread&) = delete;
    EventThread& operator=(const EventThread&) = delete;

    // Runs `job` on this thread and returns when it has finished.
    void run(const std::function<void()>& job);

private:
    void body();

    std::mutex lock_;
    std::condition_variable changed_;
    const std::function<void()>* job_ = nullptr; // guarded by lock_; set while a job waits
    bool done_ = false;                          // guarded by lock_
    bool quit_ = false;                          // guarded by lock_
    std::thread thread_;
    std::string osName_;
};

} // namespace kivo
