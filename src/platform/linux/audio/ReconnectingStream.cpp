#include "platform/linux/audio/ReconnectingStream.h"

#include <utility>

namespace kivo {

const char* toString(StreamState state) {
    switch (state) {
    case StreamState::closed:
        return "closed";
    case StreamState::opening:
        return "opening";
    case StreamState::open:
        return "open";
    case StreamState::retrying:
        return "retrying";
    case StreamState::failed:
        return "failed";
    }
    return "unknown";
}

ReconnectingStream::ReconnectingStream(StreamConnection& connection, const Clock& clock,
                                       ReconnectPolicy policy)
    : connection_(connection), clock_(clock), policy_(std::move(policy)) {}

void ReconnectingStream::attach(AudioOutput::EventHandler handler) {
    handler_ = std::move(handler);
}

Result<void> ReconnectingStream::start() {
    switch (state_) {
    case StreamState::open:
        flow();
        return {};
    case StreamState::opening:
    case StreamState::retrying:
        wanted_ = true;
        return fail(policy_.retryingText);
    case StreamState::closed:
    case StreamState::failed:
        break;
    }
    wanted_ = true;
    startWaits_ = true;
    beginOpen();
    while (state_ == StreamState::opening) {
        connection_.waitForOutcome();
    }
    startWaits_ = false;
    if (state_ == StreamState::open) {
        return {};
    }
    // failed() has scheduled the retry (running is wanted); its success is news to the caller.
    restorePending_ = true;
    return fail(failure_);
}

bool ReconnectingStream::resume() {
    if (state_ != StreamState::open) {
        return false; // lost, opening or closed: a start (on a thread that may wait) reopens
    }
    flow();
    return true;
}

void ReconnectingStream::pause() {
    wanted_ = false;
    if (state_ == StreamState::open) {
        connection_.setFlowing(false);
    } else if (state_ == StreamState::retrying) {
        state_ = StreamState::failed; // a paused output tries again at the next start
    }
    reschedule();
}

void ReconnectingStream::close() {
    wanted_ = false;
    if (state_ != StreamState::closed) {
        connection_.dispose();
    }
    state_ = StreamState::closed;
    restorePending_ = false;
    reschedule();
}

void ReconnectingStream::opened() {
    if (state_ != StreamState::opening) {
        return; // a late report of an open that failed, timed out or was closed meanwhile
    }
    state_ = StreamState::open;
    connection_.setFlowing(wanted_);
    if (wanted_) {
        watchFrom(clock_.now());
    }
    if (restorePending_ && !startWaits_) {
        report(AudioOutputEvent::deviceRestored);
    }
    restorePending_ = false;
    if (startWaits_) {
        connection_.wakeWaiter();
    }
    reschedule();
}

void ReconnectingStream::failed(const std::string& reason) {
    if (state_ != StreamState::opening && state_ != StreamState::open) {
        return; // already handled: keep the first reason
    }
    const bool wasOpen = state_ == StreamState::open;
    failure_ = reason;
    connection_.abandon();
    if (wanted_) {
        state_ = StreamState::retrying;
        wakeAt_ = clock_.now() + policy_.retryInterval;
    } else {
        state_ = StreamState::failed;
    }
    if (wasOpen) {
        restorePending_ = true;
        report(AudioOutputEvent::deviceLost);
    }
    if (startWaits_) {
        connection_.wakeWaiter();
    }
    reschedule();
}

void ReconnectingStream::onWakeUp() {
    scheduled_.reset(); // the wake-up asked for has come: a new one is asked for below
    const double now = clock_.now();
    if (now >= wakeAt_) {
        switch (state_) {
        case StreamState::opening:
            failed(policy_.noAnswerText);
            return;
        case StreamState::retrying:
            beginOpen();
            return;
        case StreamState::open:
            if (watching()) {
                checkRenderCalls(now);
                return;
            }
            break;
        case StreamState::closed:
        case StreamState::failed:
            break;
        }
    }
    reschedule(); // early (the worker's timer and our clock disagree by a little): ask again
}

void ReconnectingStream::beginOpen() {
    state_ = StreamState::opening;
    failure_.clear();
    wakeAt_ = clock_.now() + policy_.openTimeout;
    connection_.open(); // may report its failure before it returns
    reschedule();
}

void ReconnectingStream::flow() {
    const bool begins = !wanted_;
    wanted_ = true;
    connection_.setFlowing(true);
    if (begins) {
        watchFrom(clock_.now());
        reschedule();
    }
}

bool ReconnectingStream::watching() const {
    return state_ == StreamState::open && wanted_ && policy_.watchInterval > 0.0;
}

void ReconnectingStream::watchFrom(double now) {
    quietChecks_ = 0;
    callsAtLastCheck_ = connection_.renderCalls();
    wakeAt_ = now + policy_.watchInterval;
}

void ReconnectingStream::checkRenderCalls(double now) {
    const std::uint64_t calls = connection_.renderCalls();
    quietChecks_ = calls == callsAtLastCheck_ ? quietChecks_ + 1 : 0;
    callsAtLastCheck_ = calls;
    if (quietChecks_ >= policy_.quietChecksForLoss) {
        failed(policy_.stalledText);
        return;
    }
    wakeAt_ = now + policy_.watchInterval;
    reschedule();
}

void ReconnectingStream::reschedule() {
    std::optional<double> at;
    if (state_ == StreamState::opening || state_ == StreamState::retrying || watching()) {
        at = wakeAt_;
    }
    if (at != scheduled_) {
        scheduled_ = at;
        connection_.scheduleWakeUp(at);
    }
}

void ReconnectingStream::report(AudioOutputEvent event) {
    if (handler_) {
        handler_(event);
    }
}

} // namespace kivo
