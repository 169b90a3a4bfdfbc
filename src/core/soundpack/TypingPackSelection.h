#pragma once

// The selected keyboard sound pack, handed to the input thread, and the loader that fills it.
//
// Threads:
// - TypingPackSelection::current: the input thread, on every key press — one acquire load, no
//   lock, no allocation. publish/clear: the loader's thread.
// - TypingPackLoader::select: the main thread. Loading (reading, decoding, converting, storing
//   into the sample cache) runs on the loader's own worker thread ("kivo.PackLoader", started by
//   the first selection of a pack: the built-in profile alone never starts it), or inline when
//   asked to (offline renders must be deterministic). The key map is published only after every
//   sound it names is in the cache, so the previous pack (or the built-in profile) keeps playing
//   until the new one is complete.

#include "core/audio/library/SampleCache.h"
#include "core/ports/LogSink.h"
#include "core/soundpack/PackFolder.h"
#include "core/soundpack/PackKeyMap.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kivo {

class TypingPackSelection {
public:
    // The pack's key map, or null for the built-in profile.
    const PackKeyMap* current() const { return current_.load(std::memory_order_acquire); }

    // Makes `keys` current. Maps handed over are kept until the selection is destroyed, so a key
    // press that read the previous pointer can never see it freed; each is a few KiB of names,
    // kept once however often it is handed over (a switch back to a loaded pack keeps nothing
    // more).
    void publish(std::shared_ptr<const PackKeyMap> keys);
    void clear() { current_.store(nullptr, std::memory_order_release); }

private:
    std::atomic<const PackKeyMap*> current_{nullptr};
    std::mutex keptLock_;
    std::vector<std::shared_ptr<const PackKeyMap>> kept_;
};

class TypingPackLoader {
public:
    enum class Mode { background, inlined };
    // Packs whose sounds stay in the cache: the selected one and the one before it. The
    // previous one goes early when the two together would hold more than one pack may hold
    // (pack_limits::kMaxDecodedSeconds), so packs never keep more than twice that.
    static constexpr std::size_t kKeptPacks = 2;

    // `packsDir` holds one folder per imported pack; the references must outlive the loader.
    TypingPackLoader(std::filesystem::path packsDir, SampleCache& cache,
                     TypingPackSelection& selection, LogSink& log, Mode mode);
    ~TypingPackLoader(); // finishes a load in progress, drops queued ones
    TypingPackLoader(const TypingPackLoader&) = delete;
    TypingPackLoader& operator=(const TypingPackLoader&) = delete;

    // Selects the pack `id` (empty: the built-in profile). Only the latest of several quick
    // selections is loaded. A pack that is missing or no longer passes its check logs one line
    // and leaves the built-in profile selected.
    void select(const std::string& id);

    // Looks again whether the selected pack's folder is there (call it when the packs folder
    // changed: a `kivo pack remove` or an import while Kivo runs). A pack whose folder is gone
    // falls back to the built-in profile with the one "not found" line; one that comes back
    // (imported again) is loaded again. Nothing happens while the folder stays as it was, so
    // unrelated changes of the packs folder cost one stat. Main thread, like select.
    void recheck();

    // Blocks until every selection made so far is handed over (benchmarks and tools).
    void waitUntilSettled();

    // Packs whose sounds are in the cache now, most recently selected first (tests, tools).
    // Call it only while no load runs (after waitUntilSettled, or with Mode::inlined).
    std::vector<std::string> loadedPacks() const;

private:
    struct LoadedPack {
        std::string id;
        PackFingerprint fingerprint;
        std::string namePrefix; // "pack/ID/N/"
        std::shared_ptr<const PackKeyMap> keys;
        std::vector<std::string> warnings; // logged at each selection, as its load logged them
        std::size_t sounds = 0;
        std::size_t frames = 0; // 48 kHz mono samples held
    };

    void run();
    void load(const std::string& id);
    bool present(const std::string& id) const;
    // The loader's thread: takes the pack's sounds out of the cache and forgets it.
    void drop(const std::string& id);
    void keepWithinBounds();

    std::filesystem::path packsDir_;
    SampleCache& cache_;
    TypingPackSelection& selection_;
    LogSink& log_;
    Mode mode_;
    std::string selected_;        // main thread: the id last selected
    bool selectedPresent_ = true; // main thread: whether its folder was there then

    std::mutex lock_;
    std::condition_variable wake_;
    std::optional<std::string> pending_; // the latest selection not yet taken by the worker
    bool busy_ = false;
    bool stopping_ = false;
    std::thread worker_; // started by the first background selection of a pack

    // The loader's thread only (the worker, or the caller in Mode::inlined).
    std::vector<LoadedPack> loaded_; // most recently selected first
    std::uint64_t loads_ = 0;        // loads so far, naming each load's sounds apart
};

} // namespace kivo
