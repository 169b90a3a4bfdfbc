#include "core/soundpack/TypingPackSelection.h"

#include "core/soundpack/PackFolder.h"
#include "core/soundpack/PackNames.h"

#include <pthread.h>

#include <system_error>

namespace kivo {
namespace {

constexpr const char* kThreadName = "kivo.PackLoader"; // 15 bytes, all the OS keeps

} // namespace

void TypingPackSelection::publish(std::unique_ptr<const PackKeyMap> keys) {
    const PackKeyMap* raw = keys.get();
    {
        std::lock_guard guard(keptLock_);
        kept_.push_back(std::move(keys));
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

void TypingPackLoader::load(const std::string& id) {
    if (id.empty()) {
        selection_.clear();
        return;
    }
    const auto fallBack = [&](const std::string& why) {
        selection_.clear();
        log_.write("Sound pack \"" + id + "\" " + why + " — built-in profile used.");
    };
    std::error_code error;
    const std::filesystem::path folder = packsDir_ / id;
    if (!isValidPackId(id) || !std::filesystem::is_directory(folder, error)) {
        fallBack("not found");
        return;
    }
    auto loaded = loadPackSounds(folder, "pack/" + id + "/");
    if (!loaded) {
        fallBack("refused (" + loaded.error() + ")");
        return;
    }
    PackSounds& sounds = *loaded;
    for (const std::string& warning : sounds.warnings) {
        log_.write("Sound pack \"" + id + "\" skips " + warning + ".");
    }
    const std::size_t count = sounds.buffers.size();
    cache_.storeAll(std::move(sounds.buffers));
    selection_.publish(std::make_unique<const PackKeyMap>(std::move(sounds.keys)));
    log_.write("Sound pack \"" + id + "\" ready: " + std::to_string(count) + " sounds.");
}

} // namespace kivo
