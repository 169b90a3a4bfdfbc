#pragma once

// SIGTERM, SIGINT and SIGHUP as an ordinary event of the main loop: the handler only writes
// the signal number to a pipe (all it may safely do, whatever thread the signal lands on), and
// a socket notifier on the main thread reads it and calls `onSignal`.
//
// Threads: construct, destroy and receive `onSignal` on the main thread. One instance per
// process; its destructor puts the previous handlers back.

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace kivo {

class TerminationSignals final : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(std::function<void(int signalNumber)> onSignal);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the pipe or a handler could not be set up (the defaults then stay).
    bool installed() const { return installed_; }

private:
    void drain();

    std::function<void(int)> onSignal_;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool installed_ = false;
};

} // namespace kivo
