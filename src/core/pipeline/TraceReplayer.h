#pragma once

#include "core/model/InteractionEvent.h"
#include "core/model/ScrollEvent.h"
#include "core/pipeline/EventThread.h"
#include "core/pipeline/ManualClock.h"
#include "core/pipeline/TimedTaskQueue.h"
#include "core/ports/ContactFrameSource.h"
#include "core/trace/TraceEvent.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <vector>

namespace kivo {

// Plays a trace into the pipeline: each event at its time, on the thread that stands for its
// live source (scroll, keys and buttons on the input thread; touch frames on the touchpad
// thread), and every task the pipeline queued (pulses and snapshot refreshes on the main queue,
// the player's idle checks and fade steps) at its due time, all in one time order. Each event
// is handled completely before the next step, so a replay is deterministic.
//
// Threads: everything here runs on the thread that owns the queues (the main-thread stand-in);
// the targets run on the two event threads.
class TraceReplayer {
public:
    struct Targets {
        std::function<void(const ScrollEvent&)> scroll;           // input thread
        std::function<void(const InteractionEvent&)> interaction; // input thread
        std::function<void(const ContactFrame&)> touch;           // touchpad thread
    };

    // How long to go on after the last event: at least `minTail` seconds, then until
    // `soundedOut` says nothing sounds any more, but never beyond `maxTail` seconds.
    struct Tail {
        double minTail = 0.5;
        double maxTail = 30.0;
        std::function<bool()> soundedOut;
    };

    // `queues` are run in this order when tasks of several are due at the same time; the
    // first is the main queue.
    TraceReplayer(EventThread& inputThread, EventThread& touchpadThread, Targets targets,
                  std::vector<TimedTaskQueue*> queues);

    // Offline: `clock` starts at `origin` (trace time 0). Between steps the replay renders
    // `quantumFrames` at a time by calling `renderQuantum`; before each quantum every event and
    // task due at or before its first frame has run, with the clock set to its exact time, so
    // what an event asks for sounds from the first quantum that starts at or after it.
    // `renderQuantum` returns false to end the render at once (a failed write, a stop request).
    // Returns the number of frames rendered.
    std::size_t renderOffline(const std::vector<TraceEvent>& events, ManualClock& clock,
                              double origin, int sampleRate, std::size_t quantumFrames,
                              const Tail& tail,
                              const std::function<bool(std::size_t frames)>& renderQuantum);

    // How the live replay waits between steps: at most `seconds` of real time, less when a
    // task is posted to the main queue. Empty: the main queue's waitForPost.
    using Wait = std::function<void(double seconds)>;

    // Live: trace time 0 is `clock.now()` at the call; sleeps until the next event or task is
    // due (a task posted meanwhile wakes it), and while a sound tails off after the last event
    // looks again every kLiveTailPoll seconds. Returns early, with the remaining events
    // undelivered, when `cancel` becomes true: whoever sets it posts a task to the main queue
    // to wake the wait. Returns the clock time that stood for trace time 0.
    double playLive(const std::vector<TraceEvent>& events, const Clock& clock, const Tail& tail,
                    const std::atomic<bool>& cancel, const Wait& wait = {});

    // How often a live replay asks whether the last sounds have ended, in seconds.
    static constexpr double kLiveTailPoll = 0.05;

private:
    // The queue holding the earliest due task (first queue wins ties), or null.
    TimedTaskQueue* earliestQueue(double& dueAt) const;
    // Runs tasks and delivers events, in time order, up to and including `until`. With
    // `clock` set, moves it to each step's exact time first.
    void runUntil(const std::vector<TraceEvent>& events, std::size_t& next, double origin,
                  double until, ManualClock* clock, const Clock& reader);
    void deliver(const TraceEvent& event, double now);

    EventThread& inputThread_;
    EventThread& touchpadThread_;
    Targets targets_;
    std::vector<TimedTaskQueue*> queues_;
};

} // namespace kivo
