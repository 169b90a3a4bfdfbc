#include "kivo/cli/StopSignals.h"

#include "kivo/cli/ReplacementFile.h"
#include "platform/linux/packs/StagingFolder.h"

#include <poll.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <chrono>

namespace kivo::cli {

StopSignals::StopSignals() {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGINT);
    sigaddset(&signals_, SIGTERM);
    sigaddset(&signals_, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals_, &previousMask_);
    signalFd_ = ::signalfd(-1, &signals_, SFD_CLOEXEC);
    if (signalFd_ >= 0 && quit_.valid()) {
        watcher_ = std::thread([this] { watch(); });
    }
}

StopSignals::~StopSignals() {
    if (watcher_.joinable()) {
        quit_.signal();
        watcher_.join();
    }
    if (signalFd_ >= 0) {
        ::close(signalFd_);
    }
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

void StopSignals::onStop(std::function<void()> callback) {
    std::unique_lock guard(lock_);
    if (received_ != 0) {
        guard.unlock();
        callback();
        return;
    }
    callback_ = std::move(callback);
}

int StopSignals::received() const {
    std::lock_guard guard(lock_);
    return received_;
}

int StopSignals::waitFor(double seconds) const {
    std::unique_lock guard(lock_);
    if (seconds > 0.0) {
        arrived_.wait_for(guard, std::chrono::duration<double>(seconds),
                          [this] { return received_ != 0; });
    } else {
        arrived_.wait(guard, [this] { return received_ != 0; });
    }
    return received_;
}

const char* StopSignals::name(int signal) {
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}

void StopSignals::watch() {
    pthread_setname_np(pthread_self(), "kivo.Signals");
    pollfd fds[2] = {{signalFd_, POLLIN, 0}, {quit_.fd(), POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            continue; // EINTR: nothing is caught here, but stay safe
        }
        if ((fds[1].revents & POLLIN) != 0) {
            return;
        }
        signalfd_siginfo info{};
        if (::read(signalFd_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) {
            continue;
        }
        const int signal = static_cast<int>(info.ssi_signo);
        {
            std::lock_guard guard(lock_);
            if (received_ != 0) {
                // Asked twice: the user wants out now. Let the signal do what it does by
                // default (end the process) in this thread; no destructor runs after this, so
                // the unfinished outputs' temporary files and a pack import's staging folders
                // go first (the old files stay).
                removeUnfinishedReplacementFiles();
                removeUnfinishedStaging();
                std::signal(signal, SIG_DFL);
                sigset_t one;
                sigemptyset(&one);
                sigaddset(&one, signal);
                pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
                ::raise(signal);
                continue;
            }
            received_ = signal;
            // Under the lock, so that once onStop has replaced a callback the old one is
            // neither running nor about to run (it may point at things about to end).
            if (callback_) {
                callback_();
            }
        }
        arrived_.notify_all();
    }
}

} // namespace kivo::cli
