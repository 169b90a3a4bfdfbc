#include "app/lifecycle/TerminationSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>

namespace kivo {

namespace {

constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};

// The write end, read by the handler; -1 while no instance exists.
volatile std::sig_atomic_t gWriteFd = -1;
int gReadFd = -1;
std::array<struct sigaction, kSignals.size()> gPrevious{};

extern "C" void onTerminationSignal(int number) {
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(number);
    if (gWriteFd >= 0) {
        [[maybe_unused]] const ssize_t n = write(gWriteFd, &byte, 1);
    }
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal)
    : onSignal_(std::move(onSignal)) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    gReadFd = fds[0];
    gWriteFd = fds[1];
    notifier_ = std::make_unique<QSocketNotifier>(gReadFd, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { drain(); });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    installed_ = true;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        installed_ = sigaction(kSignals[i], &action, &gPrevious[i]) == 0 && installed_;
    }
}

TerminationSignals::~TerminationSignals() {
    if (gReadFd < 0) {
        return;
    }
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        sigaction(kSignals[i], &gPrevious[i], nullptr);
    }
    notifier_.reset();
    const int writeFd = gWriteFd;
    gWriteFd = -1;
    close(writeFd);
    close(gReadFd);
    gReadFd = -1;
}

void TerminationSignals::drain() {
    unsigned char byte = 0;
    while (read(gReadFd, &byte, 1) == 1) {
        if (onSignal_) {
            onSignal_(byte);
        }
    }
}

} // namespace kivo
