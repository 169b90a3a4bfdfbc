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
};

} // namespace kivo
