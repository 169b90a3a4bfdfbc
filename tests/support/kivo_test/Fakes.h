#pragma once

// Recording fakes for the core's ports. Unit tests only: nothing here sleeps or touches the
// platform. Time moves only when a test advances FakeClock; main-queue tasks run only when a
// test drains ManualMainQueue.

#include "core/ports/Clock.h"
#include "core/ports/HapticPerformer.h"
#include "core/ports/LogSink.h"
#include "core/ports/MainQueue.h"
#include "core/ports/SoundPlayer.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kivo::test {

// Starts at 1000 s, as a live monotonic clock would, so "0.0 means never" fields behave as live.
class FakeClock final : public Clock {
public:
    explicit FakeClock(double start = 1000.0) : now_(start) {}
    double now() const override { return now_.load(); }
    void set(double t) { now_.store(t); }
    void advance(double seconds) { now_.store(now_.load() + seconds); }

private:
    std::atomic<double> now_;
};

// Queues tasks until drain(); the thread that constructed it counts as the main thread.
// Delayed tasks become due against the clock it was given.
class ManualMainQueue final : public MainQueue {
public:
    explicit ManualMainQueue(const Clock& clock) : clock_(clock) {}

    void post(Task task) override { postAfter(0.0, std::move(task)); }
    void postAfter(double delaySeconds, Task task) override {
        std::lock_guard guard(lock_);
        pending_.push_back({clock_.now() + delaySeconds, sequence_++, std::move(task)});
    }
    bool isMainThread() const override { return std::this_thread::get_id() == mainThread_; }

    // Runs every task that is due now, including tasks those tasks post; returns how many ran.
    int drain() {
        int ran = 0;
        for (;;) {
            Task next;
            {
                std::lock_guard guard(lock_);
                auto due = std::min_element(pending_.begin(), pending_.end(), earlier);
                if (due == pending_.end() || due->dueAt > clock_.now()) {
                    return ran;
                }
                next = std::move(due->task);
                pending_.erase(due);
            }
            next();
            ++ran;
        }
    }

    std::size_t pendingCount() const {
        std::lock_guard guard(lock_);
        return pending_.size();
    }

    // The due time of the earliest pending task, or +infinity when none is pending.
    double nextDue() const {
        std::lock_guard guard(lock_);
        auto due = std::min_element(pending_.begin(), pending_.end(), earlier);
        return due == pending_.end() ? std::numeric_limits<double>::infinity() : due->dueAt;
    }

private:
    struct Pending {
        double dueAt;
        long sequence;
        Task task;
    };
    static bool earlier(const Pending& a, const Pending& b) {
        return a.dueAt != b.dueAt ? a.dueAt < b.dueAt : a.sequence < b.sequence;
    }

    const Clock& clock_;
    std::thread::id mainThread_ = std::this_thread::get_id();
    mutable std::mutex lock_;
    std::vector<Pending> pending_;
    long sequence_ = 0;
};

// Keeps every line as the log receives it, "[Purlo] " prefix included: what a user reads.
class CapturingLog final : public LogSink {
public:
    std::vector<std::string> lines() const {
        std::lock_guard guard(lock_);
        return lines_;
    }
    bool contains(std::string_view line) const {
        std::lock_guard guard(lock_);
        return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
    }

private:
    void writeLine(std::string_view line) override {
        std::lock_guard guard(lock_);
        lines_.emplace_back(line);
    }

    mutable std::mutex lock_;
    std::vector<std::string> lines_;
};

class RecordingHapticPerformer final : public HapticPerformer {
public:
    void perform(HapticPattern pattern) override {
        std::lock_guard guard(lock_);
        performed_.push_back(pattern);
    }
    std::vector<HapticPattern> performed() const {
        std::lock_guard guard(lock_);
        return performed_;
    }

private:
    mutable std::mutex lock_;
    std::vector<HapticPattern> performed_;
};

// Records every call the controllers make on the sample player, in order.
class RecordingSoundPlayer final : public SoundPlayer {
public:
    struct Call {
        enum class Op { play, startDragLoop, stopDragLoop } op;
        std::string name;
        SoundCategory category = SoundCategory::scroll;
        float volume = 0.0F;
        float gain = 0.0F;
        Placement placement;
        Voicing voicing;
    };

    void play(std::string_view sampleName, SoundCategory category, float volume, float gain,
              Placement placement = {}, Voicing voicing = {}) override {
        std::lock_guard guard(lock_);
        calls_.push_back(
            {Call::Op::play, std::string(sampleName), category, volume, gain, placement, voicing});
    }
    void startDragLoop(std::string_view sampleName, float volume,
                       Placement placement = {}) override {
        std::lock_guard guard(lock_);
        calls_.push_back({Call::Op::startDragLoop,
                          std::string(sampleName),
                          SoundCategory::drag,
                          volume,
                          1.0F,
                          placement,
                          {}});
    }
    void stopDragLoop() override {
        std::lock_guard guard(lock_);
        calls_.push_back({Call::Op::stopDragLoop, {}, SoundCategory::drag, 0.0F, 0.0F, {}, {}});
    }

    std::vector<Call> calls() const {
        std::lock_guard guard(lock_);
        return calls_;
    }
    std::vector<Call> plays() const {
        std::lock_guard guard(lock_);
        std::vector<Call> out;
        std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(out),
                     [](const Call& c) { return c.op == Call::Op::play; });
        return out;
    }
    void clear() {
        std::lock_guard guard(lock_);
        calls_.clear();
    }

private:
    mutable std::mutex lock_;
    std::vector<Call> calls_;
};

} // namespace kivo::test
