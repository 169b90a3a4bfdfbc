#pragma once

// The quiet reasons that follow the keyboard focus: a password field (the accessibility bus),
// a known password prompt, an application with a rule, and a full-screen window. The watchers
// report what they see here; this reports to QuietState what the settings make of it:
//
//   passwordField    typing (sound and pulse)   quietInPasswordFields and the focused object is
//                                               a password field
//   passwordPrompt   typing                     quietInPasswordFields and the focused window is
//                                               a known password prompt (PasswordPrompts.h)
//   application      the rule's scope           the focused window's application has a rule in
//                                               quietApps; the detail is its name
//   fullScreen       everything                 quietInFullScreen and the focused window is in
//                                               full screen
//
// Kivo's own windows (its settings window, About) count as no window: nothing of them makes it
// quiet, and the application focused before them stays the one "focused now" for the settings
// window's "Add" button.
//
// Threads: main thread only, like the settings and QuietState it is handed.

#include "core/quiet/FocusedWindow.h"
#include "core/quiet/QuietState.h"
#include "core/settings/AppSettings.h"

#include <optional>
#include <string>
#include <vector>

namespace kivo {

// The focused window with the installed application it belongs to, as the caller found it.
struct FocusedApplication {
    FocusedWindow window;
    std::string desktopId; // "" when no installed application matches
    std::string name;      // the application's name; "" when not known
    bool kivo = false;     // one of Kivo's own windows

    // The name a reason line shows: the application's name, else its desktop-file id without
    // ".desktop", else the window's WM_CLASS or application id.
    std::string shownName() const;

    friend bool operator==(const FocusedApplication&, const FocusedApplication&) = default;
};

// What a rule's scope silences.
QuietScope quietScopeOf(AppQuietScope scope);

class FocusQuiet {
public:
    // Both must outlive this object.
    FocusQuiet(QuietState& quiet, AppSettings& settings);
    ~FocusQuiet();
    FocusQuiet(const FocusQuiet&) = delete;
    FocusQuiet& operator=(const FocusQuiet&) = delete;

    // The focus watcher's report; nothing: no window has the focus (or it cannot be known).
    void setFocus(std::optional<FocusedApplication> focus);
    // The accessibility watcher's report: the focused object is a password field or not.
    void setPasswordField(bool focused);

    const std::optional<FocusedApplication>& focus() const { return focus_; }
    // The last window that had the focus and is not Kivo's, with its application; nothing
    // before the first.
    const std::optional<FocusedApplication>& lastOtherWindow() const { return lastOther_; }

private:
    void update();

    QuietState& quiet_;
    AppSettings& settings_;
    std::optional<FocusedApplication> focus_;
    std::optional<FocusedApplication> lastOther_;
    bool passwordField_ = false;
    std::vector<Subscription> subscriptions_;
};

} // namespace kivo
