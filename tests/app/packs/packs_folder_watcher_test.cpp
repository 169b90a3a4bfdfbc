// Guards the packs-folder watch the running app re-checks its sound pack with: a change inside
// the packs folder is told, a packs folder that does not exist yet is waited for at its nearest
// parent and watched itself once it appears, and one removed is waited for again. inotify queues
// each event when the file operation returns, so draining the event loop delivers it: no waits.
#include "app/packs/PacksFolderWatcher.h"
#include "support/kivo_test/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <fstream>

namespace kivo::test {
namespace {

namespace fs = std::filesystem;

void drain() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
}

QStringList only(const fs::path& folder) {
    return {QString::fromStdString(folder.string())};
}

TEST(PacksFolderWatcher, FollowsThePacksFolderFromBeforeItExistsToAfterItIsGone) {
    TempDir dir;
    const fs::path packs = dir.path() / "data" / "kivo" / "packs";
    int changes = 0;
    PacksFolderWatcher watcher(packs, [&changes] { ++changes; });
    EXPECT_EQ(watcher.watched(), only(dir.path())); // nothing below it exists yet

    fs::create_directories(packs); // the first import makes it
    drain();
    EXPECT_GE(changes, 1);
    EXPECT_EQ(watcher.watched(), only(packs));

    const int beforeAdd = changes;
    fs::create_directory(packs / "cream");
    drain();
    EXPECT_GT(changes, beforeAdd);
    const int beforeRemove = changes;
    fs::remove_all(packs / "cream"); // kivo pack remove
    drain();
    EXPECT_GT(changes, beforeRemove);

    std::ofstream(dir.path() / "unrelated.txt") << "x"; // beside the packs: not watched now
    drain();
    const int settled = changes;
    std::ofstream(dir.path() / "unrelated.txt") << "y";
    drain();
    EXPECT_EQ(changes, settled);

    fs::remove_all(dir.path() / "data" / "kivo");
    drain();
    EXPECT_EQ(watcher.watched(), only(dir.path() / "data"));
}

TEST(PacksFolderWatcher, WithoutAPacksFolderWatchesNothing) {
    int changes = 0;
    PacksFolderWatcher watcher(fs::path(), [&changes] { ++changes; });
    EXPECT_TRUE(watcher.watched().isEmpty());
    drain();
    EXPECT_EQ(changes, 0);
}

} // namespace
} // namespace kivo::test
