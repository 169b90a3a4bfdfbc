#include "app/menu/StatusMenu.h"

#include "app/login/LaunchAtLogin.h"
#include "app/quiet/QuietTexts.h"
#include "core/util/MainThread.h"

#include <cmath>
#include <utility>

namespace kivo {

StatusMenu::StatusMenu(AppSettings& settings, UpdateChecker& updater, LoginItemService* loginItems,
                       const AppEnvironment& environment, LogSink& log, StatusItemActions actions)
    : settings_(settings), updater_(updater), loginItems_(loginItems), environment_(environment),
      log_(log), actions_(std::move(actions)) {
    // Each stream delivers its current value at once: the dimming is computed here, before
    // any observer is set, and every later assignment is seen whoever makes it.
    auto masters = [this](bool) {
        refreshIcon();
        changed();
    };
    subscriptions_.push_back(settings_.masterEnabledChanges(masters));
    subscriptions_.push_back(settings_.hapticsEnabledChanges(masters));
    subscriptions_.push_back(settings_.scrollHapticsChanges([this](bool) { changed(); }));
    subscriptions_.push_back(settings_.voiceChanges([this](Voice) { changed(); }));
    subscriptions_.push_back(settings_.volumeChanges([this](double) { changed(); }));
    // The quiet reasons change with no menu open: the icon and the layout follow at once.
    if (environment_.quiet != nullptr) {
        quietChanges_ = environment_.quiet->changes([this] {
            refreshIcon();
            changed();
        });
    }
    // So does the sound output's outage, which ends on the output's own retry.
    if (environment_.soundOutageChanged != nullptr) {
        outageChanges_ = environment_.soundOutageChanged->subscribe([this] {
            refreshIcon();
            changed();
        });
    }
}

bool StatusMenu::soundOutage() const {
    return environment_.soundOutage && environment_.soundOutage().has_value();
}

void StatusMenu::setIconObserver(std::function<void(double)> observer) {
    assertMainThread();
    iconObserver_ = std::move(observer);
}

void StatusMenu::setChangeObserver(std::function<void()> observer) {
    assertMainThread();
    changeObserver_ = std::move(observer);
}

void StatusMenu::changed() {
    if (changeObserver_) {
        changeObserver_();
    }
}

void StatusMenu::setAccessibilityGranted(bool granted) {
    assertMainThread();
    accessibilityGranted_ = granted;
    refreshIcon();
    changed();
}

void StatusMenu::activate() {
    assertMainThread();
    perform(StatusMenuCommand::openSettings);
}

void StatusMenu::refreshIcon() {
    assertMainThread();
    // The haptics switch counts only while the sounds switch is off.
    const bool master = settings_.masterEnabled();
    const bool quiet =
        (environment_.quiet != nullptr && !environment_.quiet->flags().none()) || soundOutage();
    iconOpacity_ = statusIconOpacity(accessibilityGranted_, master,
                                     master ? false : settings_.hapticsEnabled(), quiet);
    if (iconObserver_) {
        iconObserver_(iconOpacity_);
    }
}

StatusMenuState StatusMenu::state() const {
    assertMainThread();
    StatusMenuState state;
    state.accessibilityGranted = accessibilityGranted_;
    state.masterEnabled = settings_.masterEnabled();
    state.hapticsEnabled = settings_.hapticsEnabled();
    state.scrollHaptics = settings_.scrollHaptics();
    state.voice = settings_.voice();
    state.volume = settings_.volume();
    state.launchAtLoginAvailable = loginItems_ != nullptr;
    state.launchAtLoginEnabled =
        loginItems_ != nullptr && loginItems_->status() == LoginItemService::Status::enabled;
    if (environment_.quiet != nullptr) {
        for (const QString& line : quietReasonLines(*environment_.quiet)) {
            state.quietReasons.push_back(line.toStdString());
        }
    }
    state.soundOutage = soundOutage();
    return state;
}

void StatusMenu::perform(const StatusMenuEntry& entry) {
    assertMainThread();
    perform(entry.command, entry.payload, entry.value);
}

void StatusMenu::perform(StatusMenuCommand command, std::string_view payload, double value) {
    assertMainThread();
    switch (command) {
    case StatusMenuCommand::none:
        return;
    case StatusMenuCommand::openAccessibility:
        if (actions_.openAccessibility) {
            actions_.openAccessibility();
        }
        return;
    case StatusMenuCommand::toggleMaster: // the icon follows through the change stream
        settings_.masterEnabled(!settings_.masterEnabled());
        return;
    case StatusMenuCommand::toggleHapticsMaster:
        settings_.hapticsEnabled(!settings_.hapticsEnabled());
        return;
    case StatusMenuCommand::selectVoice:
        // Assigned and previewed even when it is the current voice; a payload naming no voice
        // does nothing.
        if (auto voice = fromRawValue<Voice>(payload)) {
            settings_.voice(*voice);
            environment_.invokePreviewVoice(*voice);
        }
        return;
    case StatusMenuCommand::volumeChanged:
        // No sound: the next detent plays at the new volume. The menu's slider sends every
        // step of a drag: the file is written at most every 300 ms, and the last value at the
        // latest 300 ms after the drag ends.
        if (std::isfinite(value)) {
            settings_.volume(value, AppSettings::Save::coalesced);
        }
        return;
    case StatusMenuCommand::toggleHaptics:
        settings_.scrollHaptics(!settings_.scrollHaptics());
        return;
    case StatusMenuCommand::playTestClick:
        environment_.invokeTestClick();
        return;
    case StatusMenuCommand::openSettings:
        if (actions_.openSettings) {
            actions_.openSettings();
        }
        return;
    case StatusMenuCommand::checkForUpdates:
        updater_.checkForUpdates();
        return;
    case StatusMenuCommand::toggleLoginItem: {
        if (loginItems_ == nullptr) {
            return;
        }
        // Read fresh: a registration awaiting approval counts as not enabled and registers again.
        const bool enabled = loginItems_->status() == LoginItemService::Status::enabled;
        setLaunchAtLogin(*loginItems_, log_, !enabled);
        return;
    }
    case StatusMenuCommand::showAbout:
        if (actions_.openAbout) {
            actions_.openAbout();
        }
        return;
    case StatusMenuCommand::quit:
        if (actions_.quit) {
            actions_.quit();
        }
        return;
    }
}

} // namespace kivo
