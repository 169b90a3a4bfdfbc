// Guards the application's one door to the packs folder: an import runs off the main thread and
// says how it went once, later, from the event loop (with the list changed only when it took);
// one import at a time; a removal is told at once; a change made by someone else reaches the
// same signal; without a packs folder everything is refused with its reason; and a library
// that goes while an import runs waits for it instead of leaving a call behind.
#include "app/packs/PackLibrary.h"
#include "support/kivo_test/Fakes.h"
#include "support/kivo_test/TempDir.h"
#include "unit/core/soundpack/PackFixtures.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <utility>
#include <vector>

namespace kivo::test {
namespace {

namespace fs = std::filesystem;

// What a library told: its signals, in order of arrival.
struct Told {
    explicit Told(PackLibrary& library) {
        QObject::connect(&library, &PackLibrary::packsChanged, [this] { ++changed; });
        QObject::connect(&library, &PackLibrary::importingChanged, [this] { ++importing; });
        QObject::connect(&library, &PackLibrary::importFinished,
                         [this](const QString& id, const QString& refusal) {
                             finished.emplace_back(id, refusal);
                         });
    }
    int changed = 0;
    int importing = 0;
    std::vector<std::pair<QString, QString>> finished; // {packId, refusal}
};

struct LibraryTest : ::testing::Test {
    // Runs the event loop until the import's result is back (the worker is real; the test
    // waits for its signal, not for a time).
    void waitForImport() {
        while (library.importing()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
    }

    TempDir dir;
    CapturingLog log;
    PackLibrary library{dir.path() / "packs", log};
    Told told{library};
};

TEST_F(LibraryTest, AnImportIsListedOnceItsResultIsBack) {
    writeMultiPack(dir.path() / "source");
    ASSERT_TRUE(library.startImport(dir.path() / "source" / "config.json")); // via config.json
    EXPECT_TRUE(library.importing());
    EXPECT_EQ(told.importing, 1);
    EXPECT_FALSE(library.startImport(dir.path() / "source")) << "one import at a time";
    EXPECT_EQ(told.finished.size(), 0) << "the result never comes within the call";
    waitForImport();

    ASSERT_EQ(told.finished.size(), 1);
    EXPECT_EQ(told.finished[0].first, QStringLiteral("tiny-multi"));
    EXPECT_EQ(told.finished[0].second, QString());
    EXPECT_EQ(told.importing, 2);
    EXPECT_GE(told.changed, 1);
    const auto packs = library.packs();
    ASSERT_EQ(packs.size(), 1U);
    EXPECT_EQ(packs[0].id, "tiny-multi");
    EXPECT_EQ(packs[0].name, "Tiny multi");
    EXPECT_TRUE(library.contains("tiny-multi"));
    EXPECT_FALSE(library.contains("tiny-single"));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(LibraryTest, ARefusedImportSaysWhyLogsItAndChangesNothing) {
    writeBytes(dir.path() / "broken" / "config.json", "{\"id\":");
    ASSERT_TRUE(library.startImport(dir.path() / "broken"));
    waitForImport();
    ASSERT_EQ(told.finished.size(), 1);
    EXPECT_EQ(told.finished[0].first, QString());
    EXPECT_EQ(told.finished[0].second, QStringLiteral("config.json: not valid JSON"));
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"[Purlo] Sound pack refused: config.json: not valid JSON"});
    EXPECT_TRUE(library.packs().empty());
    EXPECT_FALSE(fs::exists(dir.path() / "packs"));
}

TEST_F(LibraryTest, RemovalIsToldAtOnceAndAnUnknownIdIsRefused) {
    writeSinglePack(dir.path() / "packs" / "tiny-single");
    ASSERT_TRUE(library.contains("tiny-single"));
    const int before = told.changed;
    EXPECT_TRUE(library.remove("tiny-single"));
    EXPECT_EQ(told.changed, before + 1);
    EXPECT_TRUE(library.packs().empty());
    const auto refused = library.remove("tiny-single");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "no pack named \"tiny-single\"");
}

TEST_F(LibraryTest, APackAddedFromOutsideReachesTheSameSignal) {
    EXPECT_EQ(library.watched(), QStringList{QString::fromStdString(dir.path().string())})
        << "the packs folder does not exist yet: its parent is watched";
    writeSinglePack(dir.path() / "packs" / "tiny-single"); // as `kivo pack import` would
    // inotify has queued the change when the write returns: draining the loop delivers it.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
    EXPECT_GE(told.changed, 1);
    EXPECT_TRUE(library.contains("tiny-single"));
}

TEST(PackLibraryWithoutFolder, RefusesWithTheReasonAndWatchesNothing) {
    CapturingLog log;
    PackLibrary library(fs::path(), log);
    Told told(library);
    EXPECT_TRUE(library.packs().empty());
    EXPECT_TRUE(library.watched().isEmpty());
    const auto refused = library.remove("any");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "no folder for the packs");
    ASSERT_TRUE(library.startImport("/nonexistent/pack"));
    while (library.importing()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    ASSERT_EQ(told.finished.size(), 1);
    EXPECT_EQ(told.finished[0].second,
              QStringLiteral("no folder for the packs (neither XDG_DATA_HOME nor HOME is set)"));
    EXPECT_TRUE(log.lines().empty()) << "nothing the user chose was refused";
}

TEST(PackLibraryGoingAway, WaitsForARunningImportAndDropsItsResult) {
    TempDir dir;
    CapturingLog log;
    writeMultiPack(dir.path() / "source");
    {
        PackLibrary library(dir.path() / "packs", log);
        ASSERT_TRUE(library.startImport(dir.path() / "source"));
    } // joined here; the queued result finds no library
    QCoreApplication::processEvents();
    EXPECT_TRUE(fs::exists(dir.path() / "packs" / "tiny-multi" / "config.json"))
        << "the import the user started still completes";
}

} // namespace
} // namespace kivo::test
