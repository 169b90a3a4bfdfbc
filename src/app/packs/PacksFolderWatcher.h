#pragma once

// Tells when the imported sound packs may have changed while Kivo runs (`kivo pack import` or
// `kivo pack remove` from a terminal, an import from the settings window): inotify through
// QFileSystemWatcher on the packs folder, no timer, so an idle Kivo stays without wake-ups.
//
// The packs folder need not exist yet (no pack imported so far): then its nearest existing
// parent is watched, and the packs folder itself as soon as it appears.
//
// Threads: main thread; `changed` runs there, from the event loop.

#include <QFileSystemWatcher>
#include <filesystem>
#include <functional>

namespace kivo {

class PacksFolderWatcher {
public:
    PacksFolderWatcher(std::filesystem::path packsDir, std::function<void()> changed);
    PacksFolderWatcher(const PacksFolderWatcher&) = delete;
    PacksFolderWatcher& operator=(const PacksFolderWatcher&) = delete;

    // The folder watched now: the packs folder or, until it exists, its nearest existing parent.
    QStringList watched() const { return watcher_.directories(); }

private:
    void arm();
    void onChange();

    std::filesystem::path packsDir_;
    std::function<void()> changed_;
    QFileSystemWatcher watcher_;
};

} // namespace kivo
