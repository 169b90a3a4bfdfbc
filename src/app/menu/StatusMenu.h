#pragma once

// What the status menu reads and does, apart from any widget: the state it shows (settings,
// the gate's verdict, the login item's status read fresh), the twelve actions, and the icon's
// dimming. StatusItemController puts this on a tray icon.
//
// The menu follows the settings it shows from every source (the menu itself, the settings
// window, `kivo ctl`, restoring defaults): each assignment of one of them is reported at once,
// and an assignment of a master switch recomputes the icon's dimming at once. While Kivo is
// quiet (the environment's QuietState) the menu starts with one disabled line per reason and
// the icon is dimmed; while no sound output runs (the environment's soundOutage) a disabled line
// saying so comes first and the icon is dimmed too. Both follow each change at once.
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
#include <vector>

namespace kivo {

class StatusMenu {
public:
    // All collaborators must outlive the menu. Without a login-item service (null) the menu
    // has no "Launch at Login".
    StatusMenu(AppSettings& settings, UpdateChecker& updater, LoginItemService* loginItems,
               const AppEnvironment& environment, LogSink& log, StatusItemActions actions);
    StatusMenu(const StatusMenu&) = delete; // its subscriptions hold `this`
    StatusMenu& operator=(const StatusMenu&) = delete;

    // Called with the opacity at every refresh: each call of refreshIcon(), each assignment of
    // masterEnabled or hapticsEnabled from any source, each verdict of the gate and each change
    // of the quiet reasons or of the sound output's outage.
    void setIconObserver(std::function<void(double opacity)> observer);
    // Called whenever what entries() returns may have changed: a setting the menu shows was
    // assigned (from any source), the gate reported, the quiet reasons or the outage came or
    // went. The
    // login item's status is read fresh by entries() and reported by nobody.
    void setChangeObserver(std::function<void()> observer);

    bool accessibilityGranted() const { return accessibilityGranted_; }
    // The gate's verdict; always followed by a refresh of the icon.
    void setAccessibilityGranted(bool granted);

    // Recomputes the dimming from the gate's verdict, the two master switches and the quiet
    // reasons now.
    void refreshIcon();
    // The opacity computed at the last refresh.
    double iconOpacity() const { return iconOpacity_; }

    // The current state, with the login item's status read from the service at this moment.
    StatusMenuState state() const;
    // The entries to show now.
    std::vector<StatusMenuEntry> entries() const { return buildStatusMenu(state()); }

    // Runs an entry's command with its payload or value.
    void perform(const StatusMenuEntry& entry);
    void perform(StatusMenuCommand command, std::string_view payload = {}, double value = 0.0);

    // What a click on the icon itself does (a StatusNotifierItem's Activate, a left click on an
    // XEmbed icon): opens Settings, the application's one window.
    void activate();

private:
    void changed();
    bool soundOutage() const;

    AppSettings& settings_;
    UpdateChecker& updater_;
    LoginItemService* loginItems_;
    const AppEnvironment& environment_;
    LogSink& log_;
    StatusItemActions actions_;
    std::function<void(double)> iconObserver_;
    std::function<void()> changeObserver_;
    Subscription quietChanges_;
    Subscription outageChanges_;
    bool accessibilityGranted_ = true;
    double iconOpacity_ = 1.0;
    std::vector<Subscription> subscriptions_; // the settings the menu and the icon show
};

} // namespace kivo
