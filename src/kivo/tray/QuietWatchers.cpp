#include "kivo/tray/QuietWatchers.h"

#include <QAbstractEventDispatcher>

namespace kivo::cli {

QuietWatchers::QuietWatchers(AppDelegate& delegate, QDBusConnection system, QDBusConnection session,
                             CaptureServer calls, LogSink& log)
    : settings_(delegate.settings()), quiet_(delegate.pipeline().quiet()),
      session_(std::move(session)), callServer_(calls), log_(log),
      lock_(std::move(system), session_, quiet_, log_) {
    // Each stream delivers the stored value at once: a watcher that is on starts now.
    subscriptions_.push_back(settings_.quietInGamesChanges([this](bool on) {
        if (on && !games_) {
            games_ = std::make_unique<GameModeWatcher>(session_, quiet_, log_);
        } else if (!on) {
            games_.reset();
        }
    }));
    subscriptions_.push_back(settings_.quietInCallsChanges([this](bool on) { followCalls(on); }));
    subscriptions_.push_back(
        settings_.quietInCallsScopeChanges([this](CallQuietScope) { publishCall(); }));
}

QuietWatchers::~QuietWatchers() {
    subscriptions_.clear();
    calls_.reset();
    quiet_.clear(QuietReason::call);
}

void QuietWatchers::followCalls(bool on) {
    if (!on) {
        calls_.reset();
        recording_ = false;
        publishCall();
        return;
    }
    if (calls_) {
        return;
    }
    // The sound server's libraries run on GLib's main context, which Qt's loop runs only with
    // its GLib event dispatcher (not with QT_NO_GLIB).
    const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher == nullptr || !dispatcher->inherits("QEventDispatcherGlib")) {
        log_.write("Quiet during calls: the event loop is not GLib's (QT_NO_GLIB?); calls are "
                   "not followed.");
        return;
    }
    calls_ = startCaptureWatcher(
        callServer_,
        [this](bool recording) {
            recording_ = recording;
            publishCall();
        },
        log_);
}

void QuietWatchers::publishCall() {
    if (!calls_ || !recording_) {
        quiet_.clear(QuietReason::call);
        return;
    }
    quiet_.report(QuietReason::call, settings_.quietInCallsScope() == CallQuietScope::everything
                                         ? QuietScope::everything()
                                         : QuietScope::of({QuietTarget::typing}));
}

} // namespace kivo::cli
