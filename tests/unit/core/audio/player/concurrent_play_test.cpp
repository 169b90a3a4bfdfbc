// Guards the player's lock discipline: plays, drags and preloads from several threads at once,
// with the idle and fade queues on real threads, lose no request (each is counted on the voices)
// and race on nothing (run under
// ThreadSanitizer in CI); destroying the player with fade steps in flight is safe.
#include "core/audio/engine/OfflineAudioOutput.h"
#include "core/audio/player/BackgroundTimerQueue.h"
#include "core/audio/player/SamplePlayer.h"
#include "support/kivo_test/Fakes.h"
#include "unit/core/audio/library/SoundFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace kivo {
namespace {

// Buffers scheduled on a category's voices and not yet finished. Nothing is rendered during the
// test, so every request that reached a voice is still counted.
std::size_t queuedIn(const SamplePlayer& player, SoundCategory category) {
    std::size_t total = 0;
    for (std::size_t i = 0; i < SamplePlayer::kPoolSizes[caseIndex(category)]; ++i) {
        total += player.voiceQueuedBuffers(category, i);
    }
    return total;
}

TEST(ConcurrentPlay, EveryRequestFromSeveralThreadsIsScheduledOnce) {
    test::TempDir dir;
    test::writeSoundFile(dir.path() / "drag_loop.wav", {}, std::vector<float>(480, 0.2F));
    test::writeSoundFile(dir.path() / "Wub.wav", {}, std::vector<float>(480, 0.3F));
    test::FakeClock clock;
    test::CapturingLog log;
    test::ManualMainQueue mainQueue{clock};
    OfflineAudioOutput output;
    BackgroundTimerQueue idleQueue({"kivo.test.idle", 10, 1.0});
    BackgroundTimerQueue fadeQueue({"kivo.test.fade", 0, 0.0});
    auto player = std::make_unique<SamplePlayer>(
        SamplePlayerSetup{output, clock, log, mainQueue, idleQueue, fadeQueue, dir.path(), 7, {}});
    const std::vector<std::string_view> names{"Wub", "drag_loop"};

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 26; ++i) {
                player->play("Wub", SoundCategory::scroll, 0.8F, 1.0F);
            }
        });
    }
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 15; ++i) {
                player->play("key_modern_1", SoundCategory::typing, 0.6F, 1.0F);
            }
        });
    }
    threads.emplace_back([&] {
        for (int i = 0; i < 20; ++i) {
            player->startDragLoop("drag_loop", 0.3F);
            player->stopDragLoop();
        }
    });
    threads.emplace_back([&] { player->preload(names); });
    for (std::thread& thread : threads) {
        thread.join();
    }

    EXPECT_EQ(player->cursor(SoundCategory::scroll), 104U % 10U);
    EXPECT_EQ(player->cursor(SoundCategory::typing), 45U % 14U);
    // What the voices hold, not only where the cursors stand: none lost, none doubled.
    EXPECT_EQ(queuedIn(*player, SoundCategory::scroll), 104U);
    EXPECT_EQ(queuedIn(*player, SoundCategory::typing), 45U);
    EXPECT_EQ(player->engineState(), EngineState::running);
    // And heard: rendered out, the voices run dry and the mix carries sound.
    std::vector<float> heard = output.pull(48000);
    EXPECT_GT(test::peakOf(heard), 0.1F);
    EXPECT_EQ(queuedIn(*player, SoundCategory::scroll), 0U);
    EXPECT_EQ(queuedIn(*player, SoundCategory::typing), 0U);
    player.reset(); // fade steps may still be due on the fade thread
}

} // namespace
} // namespace kivo
