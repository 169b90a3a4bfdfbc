#include "app/packs/PackLibrary.h"

#include "core/ports/LogSink.h"
#include "core/soundpack/PackFolder.h"
#include "core/util/MainThread.h"
#include "platform/linux/packs/PackStore.h"

#include <pthread.h>

#include <QMetaObject>
#include <algorithm>
#include <utility>

namespace kivo {

namespace {

constexpr const char* kNoPacksFolder =
    "no folder for the packs (neither XDG_DATA_HOME nor HOME is set)";

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

PackLibrary::PackLibrary(std::filesystem::path packsDir, LogSink& log, QObject* parent)
    : QObject(parent), packsDir_(std::move(packsDir)), log_(log),
      watcher_(packsDir_, [this] { Q_EMIT packsChanged(); }) {}

PackLibrary::~PackLibrary() {
    assertMainThread();
    if (worker_.joinable()) {
        worker_.join();
    }
}

std::vector<LibraryPack> PackLibrary::packs() const {
    assertMainThread();
    std::vector<LibraryPack> result;
    if (packsDir_.empty()) {
        return result;
    }
    for (ListedPack& pack : PackStore(packsDir_).list()) {
        if (pack.problem.empty()) {
            result.push_back({std::move(pack.id), std::move(pack.name), std::move(pack.info),
                              pack.releaseSounds, std::move(pack.record)});
        }
    }
    return result;
}

bool PackLibrary::contains(const std::string& id) const {
    assertMainThread();
    const auto all = packs();
    return std::any_of(all.begin(), all.end(),
                       [&id](const LibraryPack& pack) { return pack.id == id; });
}

bool PackLibrary::startImport(std::filesystem::path source) {
    assertMainThread();
    if (worker_.joinable()) {
        return false;
    }
    // The worker gets copies only; its result comes back as a queued call, which Qt drops
    // should the library be gone by then (the destructor joins the worker first).
    worker_ = std::thread([this, packsDir = packsDir_, source = std::move(source)] {
        pthread_setname_np(pthread_self(), "kivo.PackImport");
        std::string packId;
        std::string refusal;
        if (packsDir.empty()) {
            refusal = kNoPacksFolder;
        } else {
            auto imported = PackStore(packsDir).importPack(source);
            if (imported) {
                packId = imported->id;
            } else {
                refusal = imported.error();
            }
        }
        QMetaObject::invokeMethod(
            this,
            [this, packId = std::move(packId), refusal = std::move(refusal)]() {
                finishImport(packId, refusal);
            },
            Qt::QueuedConnection);
    });
    Q_EMIT importingChanged();
    return true;
}

void PackLibrary::finishImport(const std::string& packId, const std::string& refusal) {
    if (worker_.joinable()) {
        worker_.join(); // the worker's last step was posting this call
    }
    Q_EMIT importingChanged();
    if (packId.empty()) {
        if (!packsDir_.empty()) {
            log_.write("Sound pack refused: " + refusal);
        }
    } else {
        Q_EMIT packsChanged();
    }
    Q_EMIT importFinished(qs(packId), qs(refusal));
}

Result<void> PackLibrary::remove(const std::string& id) {
    assertMainThread();
    if (packsDir_.empty()) {
        return fail("no folder for the packs");
    }
    auto removed = PackStore(packsDir_).remove(id);
    if (removed) {
        Q_EMIT packsChanged();
    }
    return removed;
}

} // namespace kivo
