// Guards the background timer queue: tasks run on its own named thread in due order, and
// destroying it returns at once and drops what is not due, so no task outlives its owner.
#include "core/audio/player/BackgroundTimerQueue.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace kivo {
namespace {

TEST(BackgroundTimerQueue, DueTasksRunInOrderOnTheQueuesOwnNamedThread) {
    std::vector<int> order;
    std::thread::id ranOn;
    std::string threadName;
    std::promise<void> done;
    {
        BackgroundTimerQueue queue({"com.kivo.app.AudioIdle", 10, 1.0});
        for (int i = 0; i < 50; ++i) {
            queue.postAfter(0.0, [&order, i] { order.push_back(i); });
        }
        queue.postAfter(0.0, [&] {
            ranOn = std::this_thread::get_id();
            char name[16] = {};
            pthread_getname_np(pthread_self(), name, sizeof name);
            threadName = name;
            done.set_value();
        });
        done.get_future().wait();
    }
    ASSERT_EQ(order.size(), 50U);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
    }
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_EQ(threadName, "com.kivo.app.Au");
}

TEST(BackgroundTimerQueue, AnEarlierDueTaskRunsFirstAndUndueTasksAreDropped) {
    std::atomic<bool> farRan{false};
    std::promise<void> nearRan;
    {
        BackgroundTimerQueue queue({"kivo.test", 0, 0.0});
        queue.postAfter(3600.0, [&farRan] { farRan = true; });
        queue.postAfter(0.0, [&nearRan] { nearRan.set_value(); });
        nearRan.get_future().wait();
    } // returns without waiting an hour
    EXPECT_FALSE(farRan.load());
}

} // namespace
} // namespace kivo
