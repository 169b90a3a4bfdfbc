#pragma once

// The imported keyboard sound packs as the running application sees them: the list, an import
// off the main thread, removal, and a watch on the packs folder that tells when its content may
// have changed — from here, or from `kivo pack import` / `kivo pack remove` in a terminal. The
// one door of the tray process to the packs folder: the settings window, the session bus's
// typingPack check and the sound-pack loader's re-check all go through it, and none of them
// touches the folder itself.
//
// Without a packs folder (neither XDG_DATA_HOME nor HOME gives one) the list is empty, imports
// and removals are refused with the reason, and nothing is watched.
//
// Threads: main thread for every member and signal (it needs a running event loop for the
// watch and for an import's result). An import checks and copies on one worker thread
// ("kivo.PackImport") that touches nothing of the library; its result comes back to the main
// thread as a queued call, and the destructor waits for a running import to end.

#include "app/packs/PacksFolderWatcher.h"
#include "core/soundpack/PackImportRecord.h"
#include "core/soundpack/PackModel.h"
#include "core/util/Result.h"

#include <QObject>
#include <QString>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kivo {

class LogSink;

struct LibraryPack {
    std::string id;
    std::string name;           // the pack's own name, or its id when it has none
    PackInfo info;              // its format, author and licence (where it gives them)
    bool releaseSounds = false; // it has key-release sounds
    // What its import found: its level and its warnings; none for a pack an older Kivo
    // imported.
    std::optional<PackImportRecord> record;
};

class PackLibrary : public QObject {
    Q_OBJECT

public:
    // `packsDir`: where the packs live (defaultPacksDirectory() in the application); empty for
    // none. The log must outlive the library.
    PackLibrary(std::filesystem::path packsDir, LogSink& log, QObject* parent = nullptr);
    ~PackLibrary() override;
    PackLibrary(const PackLibrary&) = delete;
    PackLibrary& operator=(const PackLibrary&) = delete;

    const std::filesystem::path& packsDir() const { return packsDir_; }

    // The packs that read as packs, by id; a folder whose config.json no longer reads is left
    // out. Reads each pack's description (its config.json or profile.yaml, a scan-code folder's
    // file names), nothing else.
    std::vector<LibraryPack> packs() const;
    // Whether `id` names one of packs() now.
    bool contains(const std::string& id) const;

    // Starts importing `source`: a pack folder, its description (config.json, profile.yaml) or
    // one of its scan-code WAV files (the folder is imported), or a .zip holding one. The
    // check and the copy run on the worker, so this returns at once; importFinished follows,
    // always later, from the event loop. False, and nothing started, while an earlier import
    // still runs.
    bool startImport(std::filesystem::path source);
    bool importing() const { return worker_.joinable(); }

    // Removes the pack `id` at once; a failure says why in one line.
    Result<void> remove(const std::string& id);

    // The folder the watch is on now (the packs folder, or its nearest existing parent until
    // it exists); empty without a packs folder.
    QStringList watched() const { return watcher_.watched(); }

Q_SIGNALS:
    // The packs may have changed: an import or a removal here (emitted at once), or a change
    // the watch saw in the packs folder.
    void packsChanged();
    // importing() changed.
    void importingChanged();
    // The end of startImport: `packId` is the imported pack's id and `refusal` empty, or
    // `packId` is empty and `refusal` says why not in one line naming the file and the reason
    // ("config.json: not valid JSON"); a refused import changes nothing.
    void importFinished(const QString& packId, const QString& refusal);

private:
    void finishImport(const std::string& packId, const std::string& refusal);

    std::filesystem::path packsDir_;
    LogSink& log_;
    PacksFolderWatcher watcher_;
    std::thread worker_; // the running import; joined when its result is back, or at destruction
};

} // namespace kivo
