#pragma once

// The updater the update wrapper hands its checks to: our own small feed checker in the app,
// a recording fake in tests.
//
// Threads: main thread only.

namespace kivo {

class Updater {
public:
    virtual ~Updater() = default;
    // Starts the automatic checks: one as soon as the event loop next runs (never inside this
    // call), then one per check interval. Called at most once.
    virtual void start() = 0;
    // A check the user asked for; unlike an automatic one, its result is always shown.
    virtual void checkForUpdatesByUser() = 0;
    // The system resumed from sleep. The interval timer counts only time awake, so a check
    // that is overdue by the wall clock (the last one began more than one check interval ago)
    // runs once now, and the interval starts again from it.
    virtual void systemDidWake() = 0;
};

} // namespace kivo
