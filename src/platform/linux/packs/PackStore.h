#pragma once

// The imported keyboard sound packs: one folder per pack under the packs folder
// ($XDG_DATA_HOME/kivo/packs, default ~/.local/share/kivo/packs), each named by the pack's id
// and holding its config.json and only the files it refers to.
//
// An import never leaves half a pack behind: the pack is copied (or unpacked) into a staging
// folder beside the packs folder, checked completely there (PackFolder.h: shape, names, links,
// sizes, decodability, slices), and only then renamed into place — one rename, which also
// replaces an earlier import of the same id. A refused or stopped import leaves the packs folder
// exactly as it was (it is not even created), and its staging folders go with it; those of an
// import that was killed are swept by the next one (StagingFolder.h).
//
// Threads: any one thread at a time per store; nothing is shared between stores.

#include "core/soundpack/PackFolder.h"
#include "core/soundpack/PackImportRecord.h"
#include "core/util/Result.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kivo {

// $XDG_DATA_HOME/kivo/packs, or $HOME/.local/share/kivo/packs when XDG_DATA_HOME is unset or
// not absolute; empty when neither gives an absolute folder.
std::filesystem::path defaultPacksDirectory();

struct ImportedPack {
    std::string id;
    CheckedPack pack;
    bool replaced = false; // an earlier import of the same id was replaced
};

struct ListedPack {
    std::string id;
    std::string name;           // the pack's own name, or its id when it has none
    std::string problem;        // empty, or why the folder no longer reads as a pack
    PackInfo info;              // format, author, licence (where the pack gives them)
    bool releaseSounds = false; // some key, or the default, has a release sound
    // What its import found (level, warnings); none for a pack an older Kivo imported.
    std::optional<PackImportRecord> record;
};

// A path the user gave for a pack, as the packs are read from it: a pack folder, a .zip, or a
// pack folder's config.json or profile.yaml, or one of a scan-code folder's WAV files
// ("1e-1.wav"), which stands for its folder, as a file dialog chooses it.
// A failure, "cannot read PATH (reason)", means the path is missing or unreadable, as opposed
// to a pack that was read and refused.
Result<std::filesystem::path> resolvePackSource(const std::filesystem::path& path);

struct ImportOptions {
    // The id to import under; empty: the pack's own id (or one made from its name).
    std::string id;
    // Asked between files and between the steps; true ends the import unfinished ("stopped
    // before it was complete"), with nothing left behind.
    std::function<bool()> stopRequested;
};

class PackStore {
public:
    explicit PackStore(std::filesystem::path packsDir);

    const std::filesystem::path& packsDir() const { return packsDir_; }

    // `path`: a pack folder (its description at its top: PackFolder.h), its description file
    // (config.json, profile.yaml), or a .zip holding one (at its top or in one top-level
    // folder). A refusal names the file and the reason (packRefusal); broken parts that leave
    // the pack playable are the result's warnings. An id from `options` that is no usable id is
    // refused before anything is read; an import under an id already in the folder replaces
    // that pack (`replaced`).
    Result<ImportedPack> importPack(const std::filesystem::path& path,
                                    const ImportOptions& options = {});
    // The same checks without importing, staged in the temporary directory; the packs folder is
    // not touched. `strict`: any broken part refuses the pack. `stop` as
    // ImportOptions::stopRequested.
    static Result<CheckedPack> check(const std::filesystem::path& path,
                                     PackCheck check = PackCheck::lenient,
                                     const std::function<bool()>& stop = {});

    // Every folder of the packs folder with a valid id, by id; reads only each description (a
    // scan-code folder's file names).
    std::vector<ListedPack> list() const;
    // Removes the pack at once (renamed away, then deleted); a failure says why.
    Result<void> remove(const std::string& id);

private:
    std::filesystem::path packsDir_;
};

} // namespace kivo
