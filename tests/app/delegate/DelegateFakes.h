#pragma once

// Recording doubles for what the delegate is handed: the access check, the grants, the status
// item, the windows, the login items and a repeating timer that runs on the manual main queue.

#include "app/AppWindow.h"
#include "app/delegate/RepeatingTimer.h"
#include "app/menu/StatusItem.h"
#include "app/onboarding/OnboardingView.h"
#include "app/permission/AccessRequests.h"
#include "core/ports/MainQueue.h"
#include "core/ports/PermissionGate.h"

#include <atomic>
#include <memory>
#include <vector>

namespace kivo::test {

class ScriptedPermissionGate final : public PermissionGate {
public:
    std::atomic<bool> trusted{false};
    std::atomic<bool> keyboards{false};
    bool isTrusted() const override { return trusted; }
    bool canMonitorInput() const override { return keyboards; }
};

class RecordingAccessRequests final : public AccessRequests {
public:
    enum class Call { pointer, keyboard, accessibilitySettings, inputMonitoringSettings };
    void requestPointerAccess() override { calls.push_back(Call::pointer); }
    void requestKeyboardAccess() override { calls.push_back(Call::keyboard); }
    void openAccessibilitySettings() override { calls.push_back(Call::accessibilitySettings); }
    void openInputMonitoringSettings() override { calls.push_back(Call::inputMonitoringSettings); }
    void setOutcomeObserver(OutcomeObserver o) override { observer = std::move(o); }
    int count(Call call) const {
        int n = 0;
        for (Call c : calls) {
            n += c == call ? 1 : 0;
        }
        return n;
    }
    std::vector<Call> calls;
    OutcomeObserver observer; // the delegate's; tests report outcomes through it
};

class RecordingStatusItem final : public StatusItem {
public:
    explicit RecordingStatusItem(StatusItemActions a) : actions(std::move(a)) {}
    void setAccessibilityGranted(bool granted) override { verdicts.push_back(granted); }
    bool accessibilityGranted() const override { return !verdicts.empty() && verdicts.back(); }
    bool isHosted() const override { return hosted; }
    StatusItemActions actions;
    bool hosted = true;
    std::vector<bool> verdicts;
};

// What happened to one window; it outlives the window, which the delegate may destroy.
struct WindowRecord {
    int shows = 0;
    int closes = 0;
    bool visible = false;
    bool destroyed = false;
    std::vector<AccessResult> outcomes; // what the window was told to say (welcome window)
};

class RecordingWindow final : public AppWindow {
public:
    explicit RecordingWindow(std::shared_ptr<WindowRecord> record) : record_(std::move(record)) {}
    ~RecordingWindow() override { record_->destroyed = true; }
    void show() override {
        ++record_->shows;
        record_->visible = true;
    }
    void close() override {
        ++record_->closes;
        record_->visible = false;
    }
    bool isVisible() const override { return record_->visible; }
    const std::shared_ptr<WindowRecord>& record() const { return record_; }

private:
    std::shared_ptr<WindowRecord> record_;
};

// The welcome window: a recording window that also records the outcomes it is told.
class RecordingOnboarding final : public OnboardingView {
public:
    explicit RecordingOnboarding(std::shared_ptr<WindowRecord> record)
        : window_(std::move(record)), record_(window_.record()) {}
    void show() override { window_.show(); }
    void close() override { window_.close(); }
    bool isVisible() const override { return window_.isVisible(); }
    void showAccessOutcome(const AccessResult& result) override {
        record_->outcomes.push_back(result);
    }

private:
    RecordingWindow window_;
    std::shared_ptr<WindowRecord> record_;
};

// A repeating timer on a manual main queue: each tick re-posts the next one interval later, so
// ticks happen exactly when the test moves the clock past them.
class ManualTimers {
public:
    explicit ManualTimers(MainQueue& queue) : queue_(queue) {}

    RepeatingTimerFactory factory() {
        return [this](double interval, double tolerance, std::function<void()> tick) {
            lastInterval = interval;
            lastTolerance = tolerance;
            ++created;
            auto alive = std::make_shared<bool>(true);
            schedule(interval, alive, std::make_shared<std::function<void()>>(std::move(tick)));
            return std::make_unique<Handle>(alive);
        };
    }

    int created = 0;
    int ticks = 0;
    double lastInterval = 0.0;
    double lastTolerance = 0.0;

private:
    class Handle final : public RepeatingTimer {
    public:
        explicit Handle(std::shared_ptr<bool> alive) : alive_(std::move(alive)) {}
        ~Handle() override { *alive_ = false; }

    private:
        std::shared_ptr<bool> alive_;
    };

    void schedule(double interval, std::shared_ptr<bool> alive,
                  std::shared_ptr<std::function<void()>> tick) {
        queue_.postAfter(interval, [this, interval, alive, tick] {
            if (!*alive) {
                return;
            }
            ++ticks;
            schedule(interval, alive, tick);
            (*tick)();
        });
    }

    MainQueue& queue_;
};

} // namespace kivo::test
