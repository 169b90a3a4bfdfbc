#include "core/input/GlobalInputDetector.h"

#include <pthread.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <array>
#include <cassert>
#include <cerrno>
#include <cstdint>
#include <future>

namespace kivo {
namespace {

constexpr std::string_view kStartedLine = "Input listener started on background thread.";
constexpr std::string_view kFailedLine =
    "Failed to start the input listener (no read access to the input devices?).";
constexpr std::string_view kStoppedLine = "Input listener stopped.";
constexpr std::string_view kSuffix = ".InputTap";
constexpr std::size_t kOsNameBytes = 15;

} // namespace

std::string GlobalInputDetector::shortThreadName(const std::string& fullName) {
    if (fullName.size() <= kOsNameBytes) {
        return fullName;
    }
    std::string_view base = fullName;
    if (base.ends_with(kSuffix)) {
        base.remove_suffix(kSuffix.size());
    }
    const std::size_t dot = base.rfind('.');
    if (dot != std::string_view::npos) {
        base.remove_prefix(dot + 1);
    }
    // Keep the suffix whole, it says what the thread is; shorten the identifier instead.
    const std::size_t room = kOsNameBytes - kSuffix.size();
    std::string name(base.substr(0, room));
    name += kSuffix;
    return name;
}

GlobalInputDetector::GlobalInputDetector(InputSource& source, const Clock& clock, LogSink& log,
                                         std::string threadName)
    : source_(source), log_(log), threadName_(std::move(threadName)),
      osThreadName_(shortThreadName(threadName_)), converter_(clock, onScroll_, onInteraction_) {}

GlobalInputDetector::~GlobalInputDetector() {
    stop();
}

void GlobalInputDetector::setHandlers(ScrollCallback scroll, InteractionCallback interaction) {
    assert(!isRunning() && "handlers are replaced only while the detector is stopped");
    if (isRunning()) {
        return;
    }
    onScroll_ = std::move(scroll);
    onInteraction_ = std::move(interaction);
}

bool GlobalInputDetector::start() {
    if (isRunning()) {
        return true;
    }
    {
        std::lock_guard guard(stateLock_);
        stopping_ = false;
    }
    wake_ = EventFd();
    if (!wake_.valid()) {
        log_.write(kFailedLine);
        return false;
    }
    state_.store(DetectorState::starting, std::memory_order_release);
    std::promise<bool> ready;
    std::future<bool> answer = ready.get_future();
    thread_ = std::thread([this, &ready] { threadBody(&ready); });
    const bool installed = answer.get();
    if (!installed) {
        thread_.join(); // the thread ends by itself once the source failed
        state_.store(DetectorState::stopped, std::memory_order_release);
        return false;
    }
    running_.store(true, std::memory_order_release);
    state_.store(DetectorState::running, std::memory_order_release);
    return true;
}

void GlobalInputDetector::stop() {
    if (!isRunning()) {
        return;
    }
    state_.store(DetectorState::stopping, std::memory_order_release);
    {
        std::lock_guard guard(stateLock_);
        stopping_ = true;
    }
    wake_.signal();
    thread_.join();
    running_.store(false, std::memory_order_release);
    state_.store(DetectorState::stopped, std::memory_order_release);
}

bool GlobalInputDetector::restartIfSourceLost() {
    if (!isRunning() || hasSource()) {
        return false;
    }
    stop();
    return start();
}

bool GlobalInputDetector::stopRequested() {
    std::lock_guard guard(stateLock_);
    return stopping_;
}

void GlobalInputDetector::threadBody(std::promise<bool>* ready) {
    pthread_setname_np(pthread_self(), osThreadName_.c_str());
    const int epollFd = epoll_create1(EPOLL_CLOEXEC);
    const bool installed = epollFd >= 0 && installSource(epollFd);
    if (!installed) {
        log_.write(kFailedLine);
    } else {
        log_.write(kStartedLine);
    }
    ready->set_value(installed); // `ready` is gone after this: start() returns
    if (installed) {
        runLoop(epollFd);
        sourceInstalled_.store(false, std::memory_order_release);
        source_.uninstall();
        log_.write(kStoppedLine);
    }
    if (epollFd >= 0) {
        close(epollFd);
    }
}

bool GlobalInputDetector::installSource(int epollFd) {
    converter_.reset();
    if (const auto installed = source_.install(converter_); !installed) {
        log_.write("Input source " + std::string(source_.name()) + " failed: " + installed.error());
        return false;
    }
    epoll_event wake{};
    wake.events = EPOLLIN;
    wake.data.fd = wake_.fd();
    epoll_event input{};
    input.events = EPOLLIN;
    input.data.fd = source_.pollFd();
    if (epoll_ctl(epollFd, EPOLL_CTL_ADD, wake_.fd(), &wake) != 0 ||
        epoll_ctl(epollFd, EPOLL_CTL_ADD, input.data.fd, &input) != 0) {
        source_.uninstall();
        log_.write("Input source " + std::string(source_.name()) +
                   " failed: its descriptor cannot be watched");
        return false;
    }
    sourceInstalled_.store(true, std::memory_order_release);
    return true;
}

void GlobalInputDetector::runLoop(int epollFd) {
    std::array<epoll_event, 4> ready{};
    for (;;) {
        if (stopRequested()) {
            return;
        }
        const int count = epoll_wait(epollFd, ready.data(), static_cast<int>(ready.size()), -1);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return; // the loop cannot wait any more: like a run loop without sources
        }
        for (int i = 0; i < count; ++i) {
            if (ready[static_cast<std::size_t>(i)].data.fd == wake_.fd()) {
                wake_.drain();
                continue; // the loop head reads the stop request
            }
            if (!source_.dispatch()) {
                return; // the source is gone for good
            }
        }
    }
}

} // namespace kivo
