// Guards the main-thread hop on the real Qt event loop: tasks from any thread run on the main
// thread, in order, never inline; delayed tasks come after immediate ones; a destroyed queue
// drops its tasks; and the settings store's snapshot refresh rides this hop.
#include "core/settings/AppSettings.h"
#include "platform/linux/qt/QtMainQueue.h"
#include "platform/linux/settings/QSettingsKeyValueStore.h"
#include "support/kivo_test/Fakes.h"
#include "support/kivo_test/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace kivo::test {
namespace {

// Runs the event loop until a task calls QCoreApplication::quit(). The guard only keeps a
// broken queue from hanging the suite; no result depends on how long anything takes.
void runEventLoop() {
    bool hung = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        hung = true;
        QCoreApplication::quit();
    });
    guard.start(20000);
    QCoreApplication::exec();
    EXPECT_FALSE(hung) << "the quitting task never ran";
}

TEST(QtMainQueue, TasksFromAnotherThreadRunOnTheMainThreadInPostingOrder) {
    QtMainQueue queue;
    std::vector<int> order;
    std::vector<bool> onMain;
    bool workerSawMain = true;
    std::thread worker([&] {
        workerSawMain = queue.isMainThread();
        for (int i = 0; i < 3; ++i) {
            queue.post([&, i] {
                order.push_back(i);
                onMain.push_back(queue.isMainThread());
            });
        }
        queue.post([] { QCoreApplication::quit(); });
    });
    worker.join();
    EXPECT_TRUE(order.empty()); // nothing runs before the loop turns
    runEventLoop();
    EXPECT_FALSE(workerSawMain);
    EXPECT_TRUE(queue.isMainThread());
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(onMain, (std::vector<bool>{true, true, true}));
}

TEST(QtMainQueue, PostFromTheMainThreadNeverRunsInlineAndDelayedTasksComeLater) {
    QtMainQueue queue;
    std::vector<char> order;
    queue.postAfter(0.02, [&] {
        order.push_back('d');
        QCoreApplication::quit();
    });
    queue.post([&] { order.push_back('a'); });
    queue.postAfter(0.0, [&] { order.push_back('z'); });
    queue.post([&] { order.push_back('b'); });
    EXPECT_TRUE(order.empty());
    runEventLoop();
    ASSERT_EQ(order.size(), 4U);
    EXPECT_EQ(order.back(), 'd');
    EXPECT_EQ(order[0], 'a');
}

TEST(QtMainQueue, TasksOfADestroyedQueueAreDropped) {
    bool ran = false;
    auto doomed = std::make_unique<QtMainQueue>();
    doomed->post([&] { ran = true; });
    doomed->postAfter(0.0, [&] { ran = true; });
    doomed.reset();
    QtMainQueue queue;
    queue.post([] { QCoreApplication::quit(); });
    runEventLoop();
    EXPECT_FALSE(ran);
}

TEST(QtMainQueue, SettingsSnapshotRefreshesOneTurnAfterAnAssignment) {
    TempDir dir;
    QSettingsKeyValueStore store(QString::fromStdString((dir.path() / "Kivo.conf").string()));
    QtMainQueue queue;
    SettingsSnapshot snapshot;
    CapturingLog log;
    AppSettings settings(store, queue, snapshot, log);

    settings.scrollEnabled(false);
    settings.masterEnabled(false);
    EXPECT_TRUE(snapshot.read().scrollEnabled);
    EXPECT_TRUE(snapshot.read().masterEnabled);

    // Both refreshes were posted before this task, so they have run when it does.
    SoundSettings seen;
    queue.post([&] {
        seen = snapshot.read();
        QCoreApplication::quit();
    });
    runEventLoop();
    EXPECT_FALSE(seen.scrollEnabled);
    EXPECT_FALSE(seen.masterEnabled);
}

} // namespace
} // namespace kivo::test
