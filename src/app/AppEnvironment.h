#pragma once

// The process-wide bridge through which the status menu and the settings window ask the
// application for previews, the test click, an update check, the settings window and restoring
// defaults, and reach the imported sound packs. The delegate installs the six callbacks and the
// pack library at launch and never replaces them; an absent callback makes its invoker do
// nothing, an absent library offers no packs.
//
// Threads: main thread only (installation and every invocation).

#include "app/quiet/KWinScriptInstaller.h"
#include "core/settings/ChangeSignal.h"
#include "core/settings/Choices.h"

#include <functional>
#include <optional>
#include <string>

namespace kivo {

class FocusWatchers;
class OutputRouting;
class PackLibrary;
class QuietState;

struct AppEnvironment {
    std::function<void(Voice)> previewVoice;
    // Sample name, category, volume 0…1 (clamped by the player); gain is 1.0.
    std::function<void(const std::string&, SoundCategory, float)> previewSample;
    std::function<void()> testClick;
    std::function<void()> checkForUpdates;
    std::function<void()> openSettings;
    std::function<void()> restoreDefaults;
    // Ends the application normally (the no-tray notice's "Quit Kivo", where no tray menu is).
    std::function<void()> quit;
    // The imported sound packs (list, import, remove, the folder's changes); owned by the
    // composition root and alive as long as the windows.
    PackLibrary* packs = nullptr;
    // Why Kivo is quiet now (the watchers report there); owned by the delegate's pipeline and
    // alive as long as the windows and the menu. Null: never quiet (nothing shows a reason).
    QuietState* quiet = nullptr;
    // The quiet that follows the focus (password fields, applications, full screen): where the
    // focus comes from, the installed applications, accessibility. Owned by the composition
    // root and alive as long as the windows. Null: the windows offer nothing of it.
    FocusWatchers* focus = nullptr;
    // The output devices and where the sound plays (the settings window's device list); owned
    // by the delegate and alive as long as the windows. Null: no list to choose from.
    OutputRouting* routing = nullptr;
    // While no sound output runs (the sound server does not answer): why, as the output said
    // it; nothing while sound plays. Empty: sound is never reported down.
    std::function<std::optional<std::string>()> soundOutage;
    // Emitted on the main thread after soundOutage's answer changed: the outage began, its
    // reason changed, or sound is back (owned by the delegate; null: never).
    ChangeSignal<>* soundOutageChanged = nullptr;
    // Set by the delegate at launch when the desktop shows no tray at all: the settings window
    // it opens instead then says how to get one. Cleared when a tray appears later, and then
    // trayHostAppeared (owned by the delegate; null: never) is emitted.
    bool trayHostMissing = false;
    ChangeSignal<>* trayHostAppeared = nullptr;
    // What the settings window says about this machine beside the switches concerned, asked
    // again whenever it is shown or activated: a haptic touchpad is there to pulse on; the
    // keyboards can be read (typing sounds). Empty: taken as yes, and nothing is said.
    std::function<bool()> hapticTouchpadPresent;
    std::function<bool()> keyboardReadable;
    // Installs Kivo's KWin script for the user and runs it in the running KWin (the settings
    // window's button, after the user confirmed; the bus's InstallKWinScript). Empty: not
    // offered.
    std::function<KWinScriptInstall()> installKWinScript;

    // The invokers: each calls its callback when present and does nothing otherwise.
    void invokePreviewVoice(Voice voice) const;
    void invokePreviewSample(const std::string& name, SoundCategory category, float volume) const;
    void invokeTestClick() const;
    void invokeCheckForUpdates() const;
    void invokeOpenSettings() const;
    void invokeRestoreDefaults() const;
    void invokeQuit() const;
};

} // namespace kivo
