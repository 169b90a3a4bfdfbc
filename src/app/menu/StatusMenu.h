#pragma once

// What the status menu reads and does, apart from any widget: the state it shows (settings,
// the gate's verdict, the login item's status read fresh), the twelve actions, and the icon's
// dimming with its refresh moments. StatusItemController puts this on a tray icon. While Kivo
// is quiet (the environment's QuietState) the menu starts with one disabled line per reason and
// the icon is dimmed; both follow each change of the reasons at once.
//
// Threads: main thread only.

#include "app/AppEnvironment.h"
#include "app/menu/StatusItem.h"
#include "app/menu/StatusMenuModel.h"
#include "app/updates/UpdateChecker.h"
#include "core/ports/LogSink.h"
#include "core/ports/LoginItemService.h"
#include "core/settings/AppSettings.h"

#include <functional>

namespace kivo {

class StatusMenu {
public:
    // All collaborators must outlive the menu. Without a login-item service (null) the menu
    // has no "Launch at Login".
    StatusMenu(AppSettings& settings, UpdateChecker& updater, LoginItemService* loginItems,
               const AppEnvironment& environment, LogSink& log, StatusItemActions actions);
    StatusMenu(const StatusMenu&) = delete; // its subscription holds `this`
    StatusMenu& operator=(const StatusMenu&) = delete;

    // Called with the new opacity at every refresh moment: the first call to refreshIcon()
    // (creation), after toggleMaster and toggleHapticsMaster, when the gate reports, and when
    // the quiet reasons change.
    void setIconObserver(std::function<void(double opacity)> observer);
    // Called whenever what entries() returns changed without the menu being opened: the quiet
    // reasons came or went.
    void setChangeObserver(std::function<void()> observer);

    bool accessibilityGranted() const { return accessibilityGranted_; }
    // The gate's verdict; always followed by a refresh of the icon.
    void setAccessibilityGranted(bool granted);

    // Recomputes the dimming from the gate's verdict, the two master switches and the quiet
    // reasons now.
    void refreshIcon();
    // The opacity computed at the last refresh moment (1.0 before the first).
    double iconOpacity() const { return iconOpacity_; }

    // The current state, with the login item's status read from the service at this moment.
    StatusMenuState state() const;
    // The entries to show now.
    std::vector<StatusMenuEntry> entries() const { return buildStatusMenu(state()); }

    // Runs an entry's command with its payload or value.
    void perform(const StatusMenuEntry& entry);
    void perform(StatusMenuCommand command, std::string_view payload = {}, double value = 0.0);

private:
    AppSettings& settings_;
    UpdateChecker& updater_;
    LoginItemService* loginItems_;
    const AppEnvironment& environment_;
    LogSink& log_;
    StatusItemActions actions_;
    std::function<void(double)> iconObserver_;
    std::function<void()> changeObserver_;
    Subscription quietChanges_;
    bool accessibilityGranted_ = true;
    double iconOpacity_ = 1.0;
};

} // namespace kivo
