#include "app/quiet/FocusWatchers.h"

#include "app/quiet/KWinFocusSource.h"
#include "core/util/ApplicationId.h"
#include "core/util/MainThread.h"
#include "platform/linux/a11y/AtspiPasswordWatcher.h"
#include "platform/linux/desktop/DesktopEntries.h"
#include "platform/linux/focus/WlrToplevelWatcher.h"
#include "platform/linux/focus/X11FocusWatcher.h"

#include <unistd.h>

#include <cstdlib>

namespace kivo {

namespace {

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

} // namespace

FocusSession FocusSession::fromEnvironment() {
    return FocusSession{variable("DISPLAY"), variable("WAYLAND_DISPLAY"),
                        variable("XDG_CURRENT_DESKTOP"), static_cast<int>(::getpid())};
}

FocusWatchers::FocusWatchers(AppSettings& settings, QuietState& quiet, LogSink& log,
                             QDBusConnection session, FocusSession where, QObject* parent)
    : QObject(parent), settings_(settings), quiet_(quiet), log_(log), bus_(std::move(session)),
      session_(std::move(where)), focusQuiet_(std::make_unique<FocusQuiet>(quiet_, settings_)),
      entries_(std::make_unique<DesktopEntries>()) {
    assertMainThread();
}

FocusWatchers::~FocusWatchers() {
    assertMainThread();
    subscriptions_.clear();
    passwords_.reset();
    x11_.reset();
    wlroots_.reset();
    kwin_.reset();
    focusQuiet_.reset(); // clears the reasons it reported
}

void FocusWatchers::start() {
    assertMainThread();
    if (started_) {
        return;
    }
    started_ = true;
    auto report = [this](const std::optional<FocusedWindow>& window) { focusChanged(window); };
    if (!session_.waylandDisplay.empty()) {
        // A Wayland session: only the compositor knows, and only wlroots' protocol tells. The X
        // server of its X11 clients (XWayland) knows nothing of the other windows.
        auto watcher = WlrToplevelWatcher::start(session_.waylandDisplay, log_, report);
        if (watcher) {
            wlroots_ = std::move(*watcher);
            source_ = Source::wlroots;
        } else if (session_.currentDesktop.find("KDE") != std::string::npos) {
            // KWin tells nothing until its script reports; until then nothing is quiet for a
            // rule, which is what an unknown focus means everywhere.
            kwin_ = std::make_unique<KWinFocusSource>(bus_, report);
            source_ = Source::kwin;
            log_.write("Focus: KDE's Wayland session — rules for applications and full screen "
                       "follow what KWin's Kivo script reports.");
        } else {
            unavailableReason_ = watcher.error();
        }
    } else if (!session_.x11Display.empty()) {
        auto watcher = X11FocusWatcher::start(session_.x11Display, log_, report);
        if (watcher) {
            x11_ = std::move(*watcher);
            source_ = Source::x11;
        } else {
            unavailableReason_ = watcher.error();
        }
    } else {
        unavailableReason_ = "there is no display";
    }
    if (source_ == Source::none) {
        log_.write("Focus: " + unavailableReason_ +
                   " — rules for applications, full screen and known password prompts do "
                   "nothing on this desktop.");
    }
    subscriptions_.push_back(
        settings_.quietInPasswordFieldsChanges([this](bool on) { startPasswordWatcher(on); }));
    // A rule added needs the focused window's application, which is looked up only while a
    // rule exists.
    subscriptions_.push_back(
        settings_.quietAppsChanges([this](const AppQuietRules&) { refocus(); }));
    Q_EMIT changed();
}

void FocusWatchers::startPasswordWatcher(bool on) {
    if (!on) {
        passwords_.reset();
        focusQuiet_->setPasswordField(false);
        return;
    }
    if (passwords_) {
        return;
    }
    passwords_ = std::make_unique<AtspiPasswordWatcher>(
        bus_, log_, [this](bool password) { focusQuiet_->setPasswordField(password); });
    connect(passwords_.get(), &AtspiPasswordWatcher::accessibilityEnabledChanged, this,
            &FocusWatchers::changed);
    passwords_->start();
}

void FocusWatchers::focusChanged(const std::optional<FocusedWindow>& window) {
    window_ = window;
    refocus();
    Q_EMIT changed();
}

void FocusWatchers::refocus() {
    if (!window_) {
        focusQuiet_->setFocus(std::nullopt);
        return;
    }
    focusQuiet_->setFocus(resolve(*window_, !settings_.quietApps().empty()));
}

FocusedApplication FocusWatchers::resolve(const FocusedWindow& window, bool lookUpApplication) {
    FocusedApplication focused;
    focused.window = window;
    focused.kivo = (window.pid != 0 && window.pid == session_.ownPid) ||
                   window.applicationId == kApplicationId;
    if (lookUpApplication && !focused.kivo) {
        const auto& apps = entries_->applications();
        focused.desktopId = desktopIdOf(window, apps, processExecutable(window.pid));
        if (const DesktopApplication* app = findApplication(apps, focused.desktopId)) {
            focused.name = app->name;
        }
    }
    return focused;
}

const std::vector<DesktopApplication>& FocusWatchers::installedApplications() {
    assertMainThread();
    return entries_->applications();
}

std::optional<FocusedApplication> FocusWatchers::lastFocusedApplication() {
    assertMainThread();
    const auto& last = focusQuiet_->lastOtherWindow();
    if (!last) {
        return std::nullopt;
    }
    return resolve(last->window, true);
}

bool FocusWatchers::kwinReport(const QString& sender, const QString& applicationId,
                               const QString& windowClass, bool fullScreen) {
    assertMainThread();
    return kwin_ != nullptr && kwin_->report(sender, applicationId, windowClass, fullScreen) ==
                                   KWinFocusReports::Verdict::accepted;
}

bool FocusWatchers::kwinReporting() const {
    return kwin_ != nullptr && kwin_->reporting();
}

bool FocusWatchers::accessibilityEnabled() const {
    return passwords_ != nullptr && passwords_->accessibilityEnabled();
}

void FocusWatchers::enableAccessibility() {
    assertMainThread();
    if (passwords_) {
        passwords_->setAccessibilityEnabled(true);
    }
}

} // namespace kivo
