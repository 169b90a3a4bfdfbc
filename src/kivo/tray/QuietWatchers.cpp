#include "kivo/tray/QuietWatchers.h"

namespace kivo::cli {

QuietWatchers::QuietWatchers(AppDelegate& delegate, QDBusConnection system, QDBusConnection session,
                             LogSink& log)
    : quiet_(delegate.pipeline().quiet()), session_(std::move(session)), log_(log),
      lock_(std::move(system), session_, quiet_, log_) {
    // Delivers the stored value at once: a watcher that is on starts now.
    settings_.push_back(delegate.settings().quietInGamesChanges([this](bool on) {
        if (on && !games_) {
            games_ = std::make_unique<GameModeWatcher>(session_, quiet_, log_);
        } else if (!on) {
            games_.reset();
        }
    }));
}

} // namespace kivo::cli
