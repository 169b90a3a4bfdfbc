// Guards "Quiet while a game runs" against GameMode on a real bus: quiet while its ClientCount
// is above zero, from its state at start and from its announcements; GameMode that leaves the
// bus ends the quiet, one that comes later is followed; without it one log line and no quiet;
// the watcher takes its reason along when it goes.
#include "FakeGameMode.h"
#include "app/quiet/GameModeWatcher.h"
#include "support/kivo_test/Fakes.h"
#include "support/kivo_test/PrivateBus.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <memory>

namespace kivo {
namespace {

using test::FakeGameMode;

template <typename F> bool processUntil(F done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

class GameModeWatcherTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(bus.running()); }
    void TearDown() override {
        watcher.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("kivo"));
    }
    void startWatcher() {
        watcher = std::make_unique<GameModeWatcher>(
            QDBusConnection::connectToBus(QString::fromStdString(bus.address()),
                                          QStringLiteral("kivo")),
            quiet, log);
    }
    bool gaming() const { return quiet.has(QuietReason::game); }

    test::PrivateBus bus;
    test::RecordingSoundPlayer player;
    QuietState quiet{player};
    test::CapturingLog log;
    std::unique_ptr<GameModeWatcher> watcher;
};

TEST_F(GameModeWatcherTest, QuietWhileAnyGameIsRegistered) {
    FakeGameMode gamemode(bus.address(), QStringLiteral("gamemode"), /*clients=*/1);
    ASSERT_TRUE(gamemode.registered());
    startWatcher();
    ASSERT_TRUE(processUntil([&] { return gaming(); })) << "a game already running at start";
    EXPECT_EQ(quiet.reasons().front().scope, QuietScope::everything());
    gamemode.setClients(2);
    ASSERT_TRUE(processUntil([&] { return watcher->clientCount() == 2; }));
    EXPECT_TRUE(gaming());
    gamemode.setClients(0);
    ASSERT_TRUE(processUntil([&] { return !gaming(); }));
    gamemode.setClients(1);
    ASSERT_TRUE(processUntil([&] { return gaming(); }));
    // GameMode ends (or crashes) with a game registered: no game counts any more.
    gamemode.leave();
    ASSERT_TRUE(processUntil([&] { return !gaming(); }));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(GameModeWatcherTest, WithoutGameModeOneLineThenFollowsItOnceItRuns) {
    startWatcher();
    ASSERT_TRUE(processUntil([&] { return !log.lines().empty(); }));
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0].rfind("[Purlo] Quiet while a game runs: GameMode does not answer (", 0), 0U)
        << lines[0];
    EXPECT_FALSE(gaming());
    FakeGameMode gamemode(bus.address(), QStringLiteral("gamemode"), /*clients=*/1);
    ASSERT_TRUE(gamemode.registered());
    ASSERT_TRUE(processUntil([&] { return gaming(); }));
    EXPECT_EQ(log.lines().size(), 1U);
    watcher.reset();
    EXPECT_FALSE(gaming()) << "switched off: the reason goes with the watcher";
}

} // namespace
} // namespace kivo
