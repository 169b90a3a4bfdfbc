#include "app/packs/PacksFolderWatcher.h"

#include <QObject>
#include <QString>

namespace kivo {

PacksFolderWatcher::PacksFolderWatcher(std::filesystem::path packsDir,
                                       std::function<void()> changed)
    : packsDir_(std::move(packsDir)), changed_(std::move(changed)) {
    QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, &watcher_,
                     [this](const QString&) { onChange(); });
    arm();
}

void PacksFolderWatcher::arm() {
    if (packsDir_.empty()) {
        return;
    }
    std::error_code error;
    std::filesystem::path target = packsDir_;
    while (!std::filesystem::is_directory(target, error) && target.has_parent_path() &&
           target.parent_path() != target) {
        target = target.parent_path();
    }
    const QString wanted = QString::fromStdString(target.string());
    const QStringList current = watcher_.directories();
    if (current.size() == 1 && current.front() == wanted) {
        return;
    }
    if (!current.isEmpty()) {
        watcher_.removePaths(current);
    }
    watcher_.addPath(wanted);
}

void PacksFolderWatcher::onChange() {
    arm(); // the packs folder may have appeared, or gone with its parent
    if (changed_) {
        changed_();
    }
}

} // namespace kivo
