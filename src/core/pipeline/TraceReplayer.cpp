#include "core/pipeline/TraceReplayer.h"

#include <algorithm>
#include <limits>

namespace kivo {

TraceReplayer::TraceReplayer(EventThread& inputThread, EventThread& touchpadThread, Targets targets,
                             std::vector<TimedTaskQueue*> queues)
    : inputThread_(inputThread), touchpadThread_(touchpadThread), targets_(std::move(targets)),
      queues_(std::move(queues)) {}

TimedTaskQueue* TraceReplayer::earliestQueue(double& dueAt) const {
    TimedTaskQueue* earliest = nullptr;
    for (TimedTaskQueue* queue : queues_) {
        const auto due = queue->nextDueTime();
        if (due.has_value() && (earliest == nullptr || *due < dueAt)) {
            earliest = queue;
            dueAt = *due;
        }
    }
    return earliest;
}

void TraceReplayer::runUntil(const std::vector<TraceEvent>& events, std::size_t& next,
                             double origin, double until, ManualClock* clock, const Clock& reader) {
    for (;;) {
        double taskDue = 0.0;
        TimedTaskQueue* queue = earliestQueue(taskDue);
        const double eventDue = next < events.size() ? origin + events[next].t
                                                     : std::numeric_limits<double>::infinity();
        // A task due at the same moment as an event was queued earlier: it goes first.
        if (queue != nullptr && taskDue <= until && taskDue <= eventDue) {
            if (clock != nullptr) {
                clock->advanceTo(taskDue);
            }
            queue->runOneDue(std::max(taskDue, reader.now()));
            continue;
        }
        if (eventDue <= until) {
            if (clock != nullptr) {
                clock->advanceTo(eventDue);
            }
            deliver(events[next], reader.now());
            ++next;
            continue;
        }
        return;
    }
}

void TraceReplayer::deliver(const TraceEvent& event, double now) {
    switch (event.kind) {
    case TraceEvent::Kind::scroll: {
        ScrollEvent scroll = event.scroll;
        scroll.timestamp = now; // stamped when the input thread handles it, as live
        if (targets_.scroll) {
            inputThread_.run([&] { targets_.scroll(scroll); });
        }
        return;
    }
    case TraceEvent::Kind::touch: {
        const ContactFrame frame{event.touch.count, event.touch.count > 0, event.touch.x,
                                 event.touch.y, now};
        if (targets_.touch) {
            touchpadThread_.run([&] { targets_.touch(frame); });
        }
        return;
    }
    default:
        if (targets_.interaction) {
            inputThread_.run([&] { targets_.interaction(event.interaction); });
        }
        return;
    }
}

std::size_t
TraceReplayer::renderOffline(const std::vector<TraceEvent>& events, ManualClock& clock,
                             double origin, int sampleRate, std::size_t quantumFrames,
                             const Tail& tail,
                             const std::function<bool(std::size_t frames)>& renderQuantum) {
    const double lastEvent = events.empty() ? 0.0 : events.back().t;
    std::size_t next = 0;
    std::size_t frame = 0;
    for (;;) {
        const double elapsed = static_cast<double>(frame) / sampleRate;
        const double boundary = origin + elapsed;
        runUntil(events, next, origin, boundary, &clock, clock);
        clock.advanceTo(boundary);
        if (next == events.size() && elapsed >= lastEvent + tail.minTail &&
            (elapsed >= lastEvent + tail.maxTail || !tail.soundedOut || tail.soundedOut())) {
            return frame;
        }
        if (!renderQuantum(quantumFrames)) {
            return frame;
        }
        frame += quantumFrames;
    }
}

double TraceReplayer::playLive(const std::vector<TraceEvent>& events, const Clock& clock,
                               const Tail& tail, const std::atomic<bool>& cancel,
                               const Wait& wait) {
    const double origin = clock.now();
    const double lastEvent = events.empty() ? 0.0 : events.back().t;
    std::size_t next = 0;
    while (!cancel.load()) {
        const double now = clock.now();
        runUntil(events, next, origin, now, nullptr, clock);
        const std::uint64_t posts = queues_.empty() ? 0 : queues_.front()->postCount();
        const double elapsed = now - origin;
        if (next == events.size() && elapsed >= lastEvent + tail.minTail &&
            (elapsed >= lastEvent + tail.maxTail || !tail.soundedOut || tail.soundedOut())) {
            return origin;
        }
        // Past the last event only the tail's end is left to see; it is asked for now and then.
        double wakeAt = next < events.size()
                            ? origin + events[next].t
                            : std::max(origin + lastEvent + tail.minTail, now + kLiveTailPoll);
        wakeAt = std::min(wakeAt, origin + lastEvent + tail.maxTail);
        double taskDue = 0.0;
        if (earliestQueue(taskDue) != nullptr) {
            wakeAt = std::min(wakeAt, taskDue);
        }
        if (wakeAt <= now || cancel.load()) {
            continue;
        }
        if (wait) {
            wait(wakeAt - now);
        } else if (!queues_.empty()) {
            queues_.front()->waitForPost(wakeAt - now, posts);
        }
    }
    return origin;
}

} // namespace kivo
