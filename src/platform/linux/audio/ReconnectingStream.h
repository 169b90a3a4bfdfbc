#pragma once

// The reconnecting-stream state machine shared by the libpulse and the PipeWire outputs: when a
// stream opens, when it counts as lost, when it is reopened, what the caller is told. It knows
// no sound server: it drives one through StreamConnection, reads time from the Clock it is
// given, and asks for one wake-up at a time instead of running timers, so the unit suite runs
// it with a fake connection and a clock it advances.
//
// Threads: every call, in both directions, happens with the output's own lock held (libpulse's
// mainloop lock, PipeWire's thread-loop lock). start/resume/pause/close/isRunning/state come
// from the output's control thread (one at a time; resume from any thread); opened/failed/
// onWakeUp and the event handler run on the output's worker thread (the loop thread). start
// waits for an open's outcome through StreamConnection::waitForOutcome, which releases that
// lock while it waits. The render thread never calls in here: it counts its calls where
// StreamConnection::renderCalls reads them.
//
// States (StreamState) and every transition; "wanted" means the caller asked for sound (start
// or resume since the last pause or close):
//   closed   --start--> opening (start waits for the outcome)
//   failed   --start--> opening (start waits for the outcome)
//   opening  --opened--> open (flowing if wanted; deviceRestored if a loss or a failed start
//            came before and no start waits)
//   opening  --failed, or no answer within openTimeout (2 s)--> retrying if wanted (the next
//            open in retryInterval, 0.5 s), else failed
//   open     --failed, or no render call in quietChecks x watchInterval (2 x 100 ms) while
//            flowing--> retrying if wanted, else failed; deviceLost either way
//   open     --pause--> open, not flowing; --start or resume--> open, flowing
//   retrying --the retry is due--> opening
//   retrying --pause--> failed (the retry is dropped; the next start opens)
//   any      --close--> closed
// start in opening or retrying is refused at once (the retrying text); resume is refused in
// every state but open. A second failure report for the same loss (libpulse and PipeWire may
// report one loss through the stream and the connection) changes nothing.

#include "core/ports/AudioOutput.h"
#include "core/ports/Clock.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kivo {

enum class StreamState { closed, opening, open, retrying, failed };
const char* toString(StreamState state);

// The times and the texts of one output's machine. The texts reach the log through the sample
// player's outage lines ("… failed to start: <text>"), so each output keeps its own wording.
struct ReconnectPolicy {
    double retryInterval = 0.5; // seconds from a failure to the next open, while wanted
    double openTimeout = 2.0;   // seconds an open may go unanswered before it counts as failed
    double watchInterval = 0.0; // seconds between render checks while flowing; 0: no watchdog
    int quietChecksForLoss = 2; // checks in a row without a render call that make a loss
    std::string retryingText;   // start refused: an open or a retry is under way
    std::string noAnswerText;   // an open got no answer within openTimeout
    std::string stalledText;    // the watchdog found no render call
};

// What the machine drives: one output's connection to its sound server. Every call comes with
// the output's lock held.
class StreamConnection {
public:
    // Frees any previous connection and begins a new one, with the stream flowing from the start
    // when runningWanted() says so. The outcome comes back through ReconnectingStream::opened or
    // ::failed, possibly before open returns.
    virtual void open() = 0;
    // The connection failed: frees what may be freed from inside its own callbacks (the rest
    // goes with the next open or dispose) and forgets the device's format.
    virtual void abandon() = 0;
    // Frees the connection, called outside its callbacks (close).
    virtual void dispose() = 0;
    // Corks or uncorks (deactivates or activates) the open stream; repeated values are allowed.
    virtual void setFlowing(bool flowing) = 0;
    // Render calls so far, counted on the render thread.
    virtual std::uint64_t renderCalls() const = 0;
    // Asks for one ReconnectingStream::onWakeUp at clock time `at` (seconds), replacing the
    // previous request; none when empty.
    virtual void scheduleWakeUp(std::optional<double> at) = 0;
    // Releases the lock until the worker thread calls wakeWaiter (or spuriously), then takes it
    // again. Called by start only, never on the worker thread.
    virtual void waitForOutcome() = 0;
    virtual void wakeWaiter() = 0;

protected:
    ~StreamConnection() = default;
};

class ReconnectingStream {
public:
    // The connection, the clock and the policy must outlive the machine.
    ReconnectingStream(StreamConnection& connection, const Clock& clock, ReconnectPolicy policy);

    // The handler for deviceLost / deviceRestored; it runs on the worker thread, lock held.
    void attach(AudioOutput::EventHandler handler);

    // Control thread (see AudioOutput for the contract of each).
    Result<void> start();
    bool resume();
    void pause();
    void close();
    bool isRunning() const { return state_ == StreamState::open && wanted_; }

    StreamState state() const { return state_; }
    bool runningWanted() const { return wanted_; }
    // Why the last open or stream failed; empty while an open is under way.
    const std::string& failure() const { return failure_; }

    // Worker thread: the connection's reports and the wake-up asked for.
    void opened();
    void failed(const std::string& reason);
    void onWakeUp();

private:
    void beginOpen();
    void flow();           // open: flowing from now on (the watchdog counts from now if it begins)
    bool watching() const; // the render checks run: open, wanted and a watch interval set
    void watchFrom(double now);
    void checkRenderCalls(double now);
    void reschedule(); // asks the connection for the wake-up the state needs, if it changed
    void report(AudioOutputEvent event);

    StreamConnection& connection_;
    const Clock& clock_;
    const ReconnectPolicy policy_;
    AudioOutput::EventHandler handler_;

    StreamState state_ = StreamState::closed;
    bool wanted_ = false;
    bool startWaits_ = false;         // a start waits for the open under way
    bool restorePending_ = false;     // the caller saw a loss or a failed start: report the reopen
    double wakeAt_ = 0.0;             // opening: the open's deadline; retrying: the next open;
                                      // open and flowing: the next render check
    std::optional<double> scheduled_; // the wake-up last asked of the connection
    std::string failure_;             // why the last open or stream failed
    std::uint64_t callsAtLastCheck_ = 0;
    int quietChecks_ = 0;
};

} // namespace kivo
