#pragma once

// The quiet that follows the keyboard focus, in the running application: which window system
// tells this session where the focus is, the watcher over it, the password-field watcher on the
// accessibility bus, and what they report turned into quiet reasons (core/quiet/FocusQuiet.h).
// The settings window reads from here what it shows of them: where the focus comes from, the
// installed applications, the one focused last, whether accessibility is on.
//
// Where the focus comes from, chosen once at start:
//   x11       an X11 session (no WAYLAND_DISPLAY): the window manager's EWMH properties
//   wlroots   a Wayland compositor that offers wlroots' foreign-toplevel protocol
//   kwin      KDE's Wayland session (XDG_CURRENT_DESKTOP names KDE) without that protocol: KWin
//             tells through Kivo's script (resources/kwin/kivo-focus), which the user installs;
//             its reports arrive over the bus (kwinReport) and count only from KWin itself
//   none      any other Wayland compositor (GNOME's Mutter, ...) or no display: it tells
//   applications nothing about other windows, so the
//             rules of applications and full screen do nothing here — never a guess from
//             anything else; the password prompts of the list cannot be seen either. One line
//             says so in the log.
// The password-field watcher runs while quietInPasswordFields is on, on every desktop.
//
// Nothing here polls: every watcher wakes only for an event of its own (a property change, a
// Wayland event, a bus signal). The desktop entries are read when a rule needs a window's
// application, and again only when their folders changed.
//
// Threads: main thread only.

#include "core/ports/LogSink.h"
#include "core/quiet/DesktopApplications.h"
#include "core/quiet/FocusQuiet.h"
#include "core/quiet/QuietState.h"
#include "core/settings/AppSettings.h"

#include <QDBusConnection>
#include <QObject>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kivo {

class AtspiPasswordWatcher;
class KWinFocusSource;
class DesktopEntries;
class WlrToplevelWatcher;
class X11FocusWatcher;

// The session the application runs in, as its environment says.
struct FocusSession {
    std::string x11Display;     // DISPLAY; "" when none
    std::string waylandDisplay; // WAYLAND_DISPLAY; "" when none
    std::string currentDesktop; // XDG_CURRENT_DESKTOP ("GNOME", "KDE", "sway"); may be ""
    int ownPid = 0;             // this process: its X11 windows are Kivo's own

    static FocusSession fromEnvironment();
};

class FocusWatchers final : public QObject {
    Q_OBJECT
public:
    enum class Source : std::uint8_t { none, x11, wlroots, kwin };

    // The collaborators must outlive this object. Nothing starts before start().
    FocusWatchers(AppSettings& settings, QuietState& quiet, LogSink& log, QDBusConnection session,
                  FocusSession where, QObject* parent = nullptr);
    ~FocusWatchers() override;

    // Picks the focus source and starts it and (with its setting on) the password-field
    // watcher. The X11 and Wayland watchers report the current focus before this returns; the
    // accessibility bus answers later.
    void start();

    Source source() const { return source_; }
    // Why there is no source ("the Wayland compositor does not tell …"); "" with one.
    const std::string& unavailableReason() const { return unavailableReason_; }
    const FocusSession& session() const { return session_; }

    // The installed applications, sorted by name (read now if their folders changed).
    const std::vector<DesktopApplication>& installedApplications();
    // The application of the window that had the focus last, Kivo's own windows not counted,
    // with its installed application looked up now; nothing before the first or when no
    // source tells.
    std::optional<FocusedApplication> lastFocusedApplication();

    // The accessibility bus: whether accessibility is on for the whole desktop (applications
    // such as Firefox, Chromium and Qt's tell about their fields only then), and turning it on
    // (the user's choice; the settings window asks first).
    bool accessibilityEnabled() const;
    void enableAccessibility();

    FocusQuiet& focusQuiet() { return *focusQuiet_; }

    // A focus report from KWin's script (the bus method FocusChanged), from the bus client
    // `sender`. False, and nothing changes, unless the source is kwin and the sender owns
    // org.kde.KWin now.
    bool kwinReport(const QString& sender, const QString& applicationId, const QString& windowClass,
                    bool fullScreen);
    // Whether KWin's script has reported since KWin started (the source is kwin).
    bool kwinReporting() const;

Q_SIGNALS:
    // The last focused application, the source or the accessibility state changed.
    void changed();

private:
    void startPasswordWatcher(bool on);
    void focusChanged(const std::optional<FocusedWindow>& window);
    FocusedApplication resolve(const FocusedWindow& window, bool lookUpApplication);
    void refocus();

    AppSettings& settings_;
    QuietState& quiet_;
    LogSink& log_;
    QDBusConnection bus_;
    FocusSession session_;
    std::unique_ptr<FocusQuiet> focusQuiet_;
    std::unique_ptr<DesktopEntries> entries_;
    std::unique_ptr<X11FocusWatcher> x11_;
    std::unique_ptr<WlrToplevelWatcher> wlroots_;
    std::unique_ptr<KWinFocusSource> kwin_;
    std::unique_ptr<AtspiPasswordWatcher> passwords_;
    Source source_ = Source::none;
    std::string unavailableReason_;
    std::optional<FocusedWindow> window_; // as last reported
    std::vector<Subscription> subscriptions_;
    bool started_ = false;
};

} // namespace kivo
