#pragma once

// The tray application's lifecycle, connected once the delegate has launched: the desktop's
// width for placing mouse sounds, the sound pack's re-check when the packs change, becoming
// active, waking from sleep,
// the ways of ending, and the session-bus control (`kivo ctl`, desktop shortcuts). Main thread
// only; lives until the event loop has returned.

#include "app/delegate/AppDelegate.h"
#include "app/instance/SettingsControl.h"
#include "app/instance/SingleInstance.h"
#include "app/lifecycle/LogindSleepWatcher.h"
#include "app/packs/PackLibrary.h"

#include <QApplication>

namespace kivo::cli {

// Keeps the input detector told the desktop's width in device pixels, so mouse sounds from
// relative-only input (evdev) are placed across the real desktop; follows screens coming,
// going and changing size.
void followDesktopWidth(QApplication& app, GlobalInputDetector& detector);

class TrayLifecycle {
public:
    // Connects `app`'s signals to `delegate` and hands `instance`'s bus object the delegate's
    // windows, test click and settings, whose typingPack `packs` checks. All must outlive this
    // object.
    TrayLifecycle(QApplication& app, AppDelegate& delegate, SingleInstance& instance,
                  PackLibrary& packs);
    // Takes the settings and the quiet reasons off the bus first: no Get or Set reaches a
    // delegate that is ending.
    ~TrayLifecycle();
    TrayLifecycle(const TrayLifecycle&) = delete;
    TrayLifecycle& operator=(const TrayLifecycle&) = delete;

    // Takes the settings off the bus (also done by the destructor); call once the event loop
    // has returned.
    void detachBus();

private:
    SingleInstance& instance_;
    QMetaObject::Connection packsConnection_; // the sound-pack loader's re-check
    LogindSleepWatcher sleepWatcher_;
    SettingsControl settingsControl_;
};

} // namespace kivo::cli
