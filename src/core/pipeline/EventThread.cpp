#include "core/pipeline/EventThread.h"

#include <pthread.h>

namespace kivo {

EventThread::EventThread(std::string osName) : osName_(std::move(osName)) {
    thread_ = std::thread([this] { body(); });
}

EventThread::~EventThread() {
    {
        std::lock_guard guard(lock_);
        quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void EventThread::run(const std::function<void()>& job) {
    std::unique_lock guard(lock_);
    job_ = &job;
    done_ = false;
    changed_.notify_all();
    changed_.wait(guard, [this] { return done_; });
    job_ = nullptr;
}

void EventThread::body() {
    const std::string name = osName_.substr(0, 15);
    pthread_setname_np(pthread_self(), name.c_str());
    std::unique_lock guard(lock_);
    for (;;) {
        changed_.wait(guard, [this] { return quit_ || (job_ != nullptr && !done_); });
        if (job_ == nullptr || done_) {
            return;
        }
        const std::function<void()>* job = job_;
        guard.unlock();
        (*job)();
        guard.lock();
        done_ = true;
        changed_.notify_all();
    }
}

} // namespace kivo
