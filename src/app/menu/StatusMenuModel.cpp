#include "app/menu/StatusMenuModel.h"

#include "app/ShownChoices.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace kivo {

std::string_view toString(StatusMenuCommand command) {
    switch (command) {
    case StatusMenuCommand::none:
        return "none";
    case StatusMenuCommand::openAccessibility:
        return "openAccessibility";
    case StatusMenuCommand::toggleMaster:
        return "toggleMaster";
    case StatusMenuCommand::toggleHapticsMaster:
        return "toggleHapticsMaster";
    case StatusMenuCommand::selectVoice:
        return "selectVoice";
    case StatusMenuCommand::volumeChanged:
        return "volumeChanged";
    case StatusMenuCommand::toggleHaptics:
        return "toggleHaptics";
    case StatusMenuCommand::playTestClick:
        return "playTestClick";
    case StatusMenuCommand::openSettings:
        return "openSettings";
    case StatusMenuCommand::checkForUpdates:
        return "checkForUpdates";
    case StatusMenuCommand::toggleLoginItem:
        return "toggleLoginItem";
    case StatusMenuCommand::showAbout:
        return "showAbout";
    case StatusMenuCommand::quit:
        return "quit";
    }
    return "?";
}

std::string_view toString(StatusMenuEntryKind kind) {
    switch (kind) {
    case StatusMenuEntryKind::action:
        return "action";
    case StatusMenuEntryKind::separator:
        return "separator";
    case StatusMenuEntryKind::submenu:
        return "submenu";
    case StatusMenuEntryKind::volume:
        return "volume";
    }
    return "?";
}

namespace {

StatusMenuEntry separator() {
    StatusMenuEntry entry;
    entry.kind = StatusMenuEntryKind::separator;
    return entry;
}

// The menu's own texts in the user's language (the English text is the source).
std::string text(const char* source) {
    return QCoreApplication::translate("StatusMenu", source).toStdString();
}

StatusMenuEntry action(std::string_view title, StatusMenuCommand command, char key = 0) {
    StatusMenuEntry entry;
    entry.title = title;
    entry.command = command;
    entry.keyEquivalent = key;
    return entry;
}

StatusMenuEntry toggle(std::string_view title, StatusMenuCommand command, bool on) {
    StatusMenuEntry entry = action(title, command);
    entry.checkable = true;
    entry.checked = on;
    return entry;
}

StatusMenuEntry choice(std::string_view title, StatusMenuCommand command, bool on) {
    StatusMenuEntry entry = toggle(title, command, on);
    entry.radio = true;
    return entry;
}

StatusMenuEntry voiceSubmenu(Voice current) {
    StatusMenuEntry entry;
    entry.kind = StatusMenuEntryKind::submenu;
    entry.title = text(QT_TRANSLATE_NOOP("StatusMenu", "Voice"));
    for (Voice voice : allCases<Voice>()) {
        StatusMenuEntry item =
            choice(shownName(voice).toStdString(), StatusMenuCommand::selectVoice,
                   rawValue(voice) == rawValue(current));
        item.payload = rawValue(voice);
        entry.children.push_back(std::move(item));
    }
    return entry;
}

} // namespace

std::string accessibilityWarningTitle() {
    return std::string(
               kAccessibilityWarningTitle.substr(0, kAccessibilityWarningTitle.find(' ') + 1)) +
           text(QT_TRANSLATE_NOOP("StatusMenu", "Mouse and touchpad access not granted"));
}

std::string soundOutageTitle() {
    return text(QT_TRANSLATE_NOOP("StatusMenu", "No sound — the sound server does not answer"));
}

std::vector<StatusMenuEntry> buildVolumeSteps(double volume) {
    const double clamped = std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0);
    const int nearest =
        static_cast<int>(std::lround(clamped * 100.0 / kVolumeStepPercent)) * kVolumeStepPercent;
    std::vector<StatusMenuEntry> steps;
    for (int percent = 0; percent <= 100; percent += kVolumeStepPercent) {
        // The percent sign's spacing is the language's ("30%", German "30 %").
        StatusMenuEntry step =
            //: %1 is a volume step from 0 to 100.
            choice(QCoreApplication::translate("StatusMenu", "%1%").arg(percent).toStdString(),
                   StatusMenuCommand::volumeChanged, percent == nearest);
        step.value = percent / 100.0;
        steps.push_back(std::move(step));
    }
    return steps;
}

std::vector<StatusMenuEntry> buildStatusMenu(const StatusMenuState& state) {
    std::vector<StatusMenuEntry> menu;
    if (!state.accessibilityGranted) {
        menu.push_back(action(accessibilityWarningTitle(), StatusMenuCommand::openAccessibility));
        menu.push_back(separator());
    }
    std::vector<std::string> lines;
    if (state.soundOutage) {
        lines.push_back(soundOutageTitle());
    }
    lines.insert(lines.end(), state.quietReasons.begin(), state.quietReasons.end());
    for (const std::string& reason : lines) {
        StatusMenuEntry line = action(reason, StatusMenuCommand::none);
        line.enabled = false;
        menu.push_back(std::move(line));
    }
    if (!lines.empty()) {
        menu.push_back(separator());
    }
    menu.push_back(toggle(text(QT_TRANSLATE_NOOP("StatusMenu", "Interaction Sounds")),
                          StatusMenuCommand::toggleMaster, state.masterEnabled));
    menu.push_back(toggle(text(QT_TRANSLATE_NOOP("StatusMenu", "Haptic Feedback")),
                          StatusMenuCommand::toggleHapticsMaster, state.hapticsEnabled));
    menu.push_back(separator());
    menu.push_back(voiceSubmenu(state.voice));

    StatusMenuEntry volume;
    volume.kind = StatusMenuEntryKind::volume;
    volume.title = text(QT_TRANSLATE_NOOP("StatusMenu", "Volume"));
    volume.value = state.volume;
    volume.children = buildVolumeSteps(state.volume);
    menu.push_back(std::move(volume));

    menu.push_back(toggle(text(QT_TRANSLATE_NOOP("StatusMenu", "Scroll Haptics")),
                          StatusMenuCommand::toggleHaptics, state.scrollHaptics));
    menu.push_back(separator());
    menu.push_back(action(text(QT_TRANSLATE_NOOP("StatusMenu", "Play Test Click")),
                          StatusMenuCommand::playTestClick, 't'));
    menu.push_back(separator());
    menu.push_back(action(text(QT_TRANSLATE_NOOP("StatusMenu", "Settings\u2026")),
                          StatusMenuCommand::openSettings, ','));
    menu.push_back(action(text(QT_TRANSLATE_NOOP("StatusMenu", "Check for Updates\u2026")),
                          StatusMenuCommand::checkForUpdates));
    if (state.launchAtLoginAvailable) {
        menu.push_back(toggle(text(QT_TRANSLATE_NOOP("StatusMenu", "Launch at Login")),
                              StatusMenuCommand::toggleLoginItem, state.launchAtLoginEnabled));
    }
    menu.push_back(separator());
    menu.push_back(
        action(text(QT_TRANSLATE_NOOP("StatusMenu", "About Kivo")), StatusMenuCommand::showAbout));
    menu.push_back(
        action(text(QT_TRANSLATE_NOOP("StatusMenu", "Quit Kivo")), StatusMenuCommand::quit, 'q'));
    return menu;
}

bool sameStatusMenuLayout(const std::vector<StatusMenuEntry>& a,
                          const std::vector<StatusMenuEntry>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const StatusMenuEntry& x = a[i];
        const StatusMenuEntry& y = b[i];
        if (x.kind != y.kind || x.title != y.title || x.keyEquivalent != y.keyEquivalent ||
            x.command != y.command || x.checkable != y.checkable || x.enabled != y.enabled ||
            x.radio != y.radio || x.payload != y.payload ||
            !sameStatusMenuLayout(x.children, y.children)) {
            return false;
        }
        // A volume step's value names the step; only the volume entry's own value changes.
        if (x.kind != StatusMenuEntryKind::volume && x.value != y.value) {
            return false;
        }
    }
    return true;
}

double statusIconOpacity(bool accessibilityGranted, bool masterEnabled, bool hapticsEnabled,
                         bool quiet) {
    const bool active = masterEnabled || hapticsEnabled;
    return accessibilityGranted && active && !quiet ? 1.0 : kDimmedIconOpacity;
}

} // namespace kivo
