#include "core/soundpack/TypingPackSelection.h"

#include "core/soundpack/PackFolder.h"
#include "core/soundpack/PackImportRecord.h"
#include "core/soundpack/PackLimits.h"
#include "core/soundpack/PackNames.h"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <system_error>

namespace kivo {
namespace {

constexpr const char* kThreadName = "kivo.PackLoader"; // 15 bytes, all the OS keeps

} // namespace

void TypingPackSelection::publish(std::shared_ptr<const PackKeyMap> keys) {
    const PackKeyMap* raw = keys.get();
    {
        std::lock_guard guard(keptLock_);
        if (std::find(kept_.begin(), kept_.end(), keys) == kept_.end()) {
            kept_.push_back(std::move(keys));
        }
    }
    current_.store(raw, std::memory_order_release);
}

TypingPackLoader::TypingPackLoader(std::filesystem::path packsDir, SampleCache& cache,
                                   TypingPackSelection& selection, LogSink& log, Mode mode)
    : packsDir_(std::move(packsDir)), cache_(cache), selection_(selection), log_(log), mode_(mode) {
}

TypingPackLoader::~TypingPackLoader() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
        pending_.reset();
    }
    wake_.notify_all();
    if (worker_.joinable()) {
        worker_.join();
    }
}

bool TypingPackLoader::present(const std::string& id) const {
    std::error_code error;
    return id.empty() ||
           (isValidPackId(id) && std::filesystem::is_directory(packsDir_ / id, error));
}

void TypingPackLoader::recheck() {
    if (present(selected_) != selectedPresent_) {
        select(selected_);
    }
}

void TypingPackLoader::select(const std::string& id) {
    selected_ = id;
    selectedPresent_ = present(id);
    if (mode_ == Mode::inlined) {
        load(id);
        return;
    }
    {
        std::lock_guard guard(lock_);
        if (!worker_.joinable()) {
            if (id.empty()) {
                return; // nothing loaded yet: the built-in profile is what is selected
            }
            worker_ = std::thread([this] { run(); });
        }
        pending_ = id; // the worker takes the latest, after any load under way
    }
    wake_.notify_all();
}

void TypingPackLoader::waitUntilSettled() {
    std::unique_lock guard(lock_);
    wake_.wait(guard, [this] { return !pending_ && !busy_; });
}

void TypingPackLoader::run() {
    pthread_setname_np(pthread_self(), kThreadName);
    std::unique_lock guard(lock_);
    while (true) {
        wake_.wait(guard, [this] { return stopping_ || pending_.has_value(); });
        if (stopping_) {
            return;
        }
        const std::string id = *pending_;
        pending_.reset();
        busy_ = true;
        guard.unlock();
        load(id);
        guard.lock();
        busy_ = false;
        wake_.notify_all();
    }
}

std::vector<std::string> TypingPackLoader::loadedPacks() const {
    std::vector<std::string> ids;
    for (const LoadedPack& pack : loaded_) {
        ids.push_back(pack.id);
    }
    return ids;
}

void TypingPackLoader::drop(const std::string& id) {
    const auto it = std::find_if(loaded_.begin(), loaded_.end(),
                                 [&](const LoadedPack& pack) { return pack.id == id; });
    if (it != loaded_.end()) {
        cache_.removeAll(it->namePrefix);
        loaded_.erase(it);
    }
}

void TypingPackLoader::keepWithinBounds() {
    const auto limitFrames =
        static_cast<std::size_t>(pack_limits::kMaxDecodedSeconds * kCanonicalFormat.sampleRate);
    while (loaded_.size() > kKeptPacks ||
           (loaded_.size() == 2 && loaded_[0].frames + loaded_[1].frames > limitFrames)) {
        cache_.removeAll(loaded_.back().namePrefix);
        loaded_.pop_back();
    }
}

void TypingPackLoader::load(const std::string& id) {
    if (id.empty()) {
        selection_.clear(); // the last pack stays loaded, for a switch back
        return;
    }
    const auto fallBack = [&](const std::string& why) {
        selection_.clear();
        drop(id);
        log_.write("Sound pack \"" + id + "\" " + why + " — built-in profile used.");
    };
    std::error_code error;
    const std::filesystem::path folder = packsDir_ / id;
    if (!isValidPackId(id) || !std::filesystem::is_directory(folder, error)) {
        fallBack("not found");
        return;
    }
    auto fingerprint = fingerprintPackFolder(folder);
    if (!fingerprint) {
        fallBack("refused (" + fingerprint.error() + ")");
        return;
    }
    const auto ready = [&](const LoadedPack& pack) {
        for (const std::string& warning : pack.warnings) {
            log_.write("Sound pack \"" + id + "\" skips " + warning + ".");
        }
        log_.write("Sound pack \"" + id + "\" ready: " + std::to_string(pack.sounds) + " sounds.");
    };
    const auto known = std::find_if(loaded_.begin(), loaded_.end(),
                                    [&](const LoadedPack& pack) { return pack.id == id; });
    if (known != loaded_.end() && known->fingerprint == *fingerprint) {
        // Unchanged on disk: its sounds are still in the cache.
        std::rotate(loaded_.begin(), known, known + 1);
        selection_.publish(loaded_.front().keys);
        ready(loaded_.front());
        return;
    }
    LoadedPack pack;
    pack.id = id;
    pack.fingerprint = std::move(*fingerprint);
    pack.namePrefix = "pack/" + id + "/" + std::to_string(++loads_) + "/";
    // The level its import measured; a pack imported without a record is measured now.
    const std::optional<PackImportRecord> record = readPackImportRecord(folder);
    auto loaded = loadPackSounds(folder, pack.namePrefix,
                                 record ? PackLevelUse::recorded : PackLevelUse::measure);
    if (!loaded) {
        fallBack("refused (" + loaded.error() + ")");
        return;
    }
    PackSounds& sounds = *loaded;
    const double gainDb = record ? record->level.gainDb : sounds.level.value_or(PackLevel{}).gainDb;
    sounds.keys.gain = static_cast<float>(std::pow(10.0, gainDb / 20.0));
    pack.warnings = std::move(sounds.warnings);
    pack.sounds = sounds.buffers.size();
    pack.frames = sounds.decodedFrames;
    pack.keys = std::make_shared<const PackKeyMap>(std::move(sounds.keys));
    cache_.storeAll(std::move(sounds.buffers));
    selection_.publish(pack.keys);
    drop(id); // an older load of the same pack, whose files have changed since
    loaded_.insert(loaded_.begin(), std::move(pack));
    keepWithinBounds();
    ready(loaded_.front());
}

} // namespace kivo
