#pragma once

// The welcome window as the delegate reaches it: a window that can also say what became of the
// pointer grant it asked for (waiting, granted, or why not and what to do).
//
// Threads: main thread only.

#include "app/AppWindow.h"
#include "app/permission/AccessOutcome.h"

namespace kivo {

class OnboardingView : public AppWindow {
public:
    // Shows `result` in the window in place of the one shown before (nothing is shown until
    // the first call).
    virtual void showAccessOutcome(const AccessResult& result) = 0;
};

} // namespace kivo
