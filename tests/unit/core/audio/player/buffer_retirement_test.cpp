// Guards the cache's buffer lifetime: a buffer replaced or removed leaves the cache at once but
// is freed only when no render can reach it — not while a voice still sounds it, and without
// waiting for more than that. Before, every buffer ever stored was kept until exit, so every
// switch of the typing pack kept its sounds for good.
#include "unit/core/audio/player/PlayerFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace kivo {
namespace {

using test::PlayerFixture;

std::shared_ptr<const AudioBuffer> tone(std::size_t frames, float level) {
    return AudioBuffer::create(std::vector<float>(frames, level));
}

TEST(BufferRetirement, AReplacedBufferIsFreedOnceItsLastSoundHasFinished) {
    PlayerFixture f;
    std::weak_ptr<const AudioBuffer> first;
    {
        auto buffer = tone(4800, 0.5F); // 100 ms
        first = buffer;
        NamedBuffers named;
        named.emplace_back("pack/p/1/0", std::move(buffer));
        f.player->cache().storeAll(std::move(named));
    }
    f.player->play("pack/p/1/0", SoundCategory::typing, 1.0F, 1.0F);
    f.elapse(0.02);

    NamedBuffers again;
    again.emplace_back("pack/p/1/0", tone(480, 0.25F));
    f.player->cache().storeAll(std::move(again));
    EXPECT_FALSE(first.expired()); // still sounding
    EXPECT_EQ(f.player->retiredBuffers(), 1U);
    EXPECT_NE(f.player->cachedBuffer("pack/p/1/0")->frameLength(), 4800U); // the new one plays
    f.elapse(0.05);
    EXPECT_EQ(f.player->reclaimRetired(), 0U);
    EXPECT_FALSE(first.expired());

    f.elapse(0.05); // the sound has ended; the next idle check frees it
    f.elapse(SamplePlayer::kIdleCheckInterval);
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(f.player->retiredBuffers(), 0U);
    EXPECT_GT(f.peakBetween(0, 4800), 0.4F); // it did sound, whole, before it went
}

TEST(BufferRetirement, RemovedBuffersNothingSoundsAreFreedAtOnceAndNoLongerPlay) {
    PlayerFixture f;
    std::weak_ptr<const AudioBuffer> slices[2];
    {
        const auto whole = tone(48000, 0.5F);
        NamedBuffers named;
        named.emplace_back("pack/p/1/0", AudioBuffer::view(whole, 0, 4800));
        named.emplace_back("pack/p/1/1", AudioBuffer::view(whole, 24000, 4800));
        named.emplace_back("pack/q/1/0", tone(100, 0.5F));
        slices[0] = named[0].second;
        slices[1] = named[1].second;
        f.player->cache().storeAll(std::move(named));
    }
    f.player->play("pack/p/1/1", SoundCategory::typing, 1.0F, 1.0F);
    f.elapse(0.2);
    ASSERT_FALSE(slices[1].expired());
    EXPECT_EQ(slices[1].lock()->storageBytes(), 48000U * sizeof(float)); // the whole, kept

    f.player->cache().removeAll("pack/p/1/");
    EXPECT_TRUE(slices[0].expired()); // and with the last view, the sprite's samples
    EXPECT_TRUE(slices[1].expired());
    EXPECT_EQ(f.player->cachedBuffer("pack/p/1/0"), nullptr);
    EXPECT_NE(f.player->cachedBuffer("pack/q/1/0"), nullptr); // another prefix stays
    EXPECT_EQ(f.player->retiredBuffers(), 0U);
}

TEST(BufferRetirement, ARouteChangeThatVoidsQueuedSoundsLetsTheirBuffersGo) {
    PlayerFixture f;
    std::weak_ptr<const AudioBuffer> queued;
    {
        auto buffer = tone(48000, 0.5F);
        queued = buffer;
        NamedBuffers named;
        named.emplace_back("pack/p/1/0", std::move(buffer));
        f.player->cache().storeAll(std::move(named));
    }
    for (int i = 0; i < 3; ++i) { // queued on three voices, never rendered
        f.player->play("pack/p/1/0", SoundCategory::hapticTick, 1.0F, 1.0F);
    }
    f.player->cache().removeAll("pack/p/");
    EXPECT_FALSE(queued.expired());
    f.player->restartAfterRouteChange(); // voids what was queued
    f.elapse(0.01);
    f.player->reclaimRetired();
    EXPECT_TRUE(queued.expired());
}

TEST(BufferRetirement, FreeMemoryGoesBackAfterFreedBuffersAndAtTheIdlePauseOnly) {
    PlayerFixture f;
    int returns = 0;
    f.player.reset();
    f.player = std::make_unique<SamplePlayer>(SamplePlayerSetup{f.output,
                                                                f.clock,
                                                                f.log,
                                                                f.mainQueue,
                                                                f.idleQueue,
                                                                f.fadeQueue,
                                                                f.dir.path(),
                                                                42,
                                                                {},
                                                                [&returns] { ++returns; }});
    f.startTime = f.clock.now() - static_cast<double>(f.framesRendered()) / kEngineSampleRate;
    NamedBuffers named;
    named.emplace_back("pack/p/1/0", tone(480, 0.5F));
    f.player->cache().storeAll(std::move(named));
    EXPECT_EQ(returns, 0); // nothing was freed
    f.player->cache().removeAll("pack/p/");
    EXPECT_EQ(returns, 1);

    f.player->play("Wub", SoundCategory::scroll, 1.0F, 1.0F);
    f.elapse(SamplePlayer::kIdleTimeout - 1.0);
    EXPECT_EQ(returns, 1); // idle checks while running give nothing back
    f.elapse(SamplePlayer::kIdleCheckInterval + 1.0);
    ASSERT_EQ(f.player->engineState(), EngineState::paused);
    EXPECT_EQ(returns, 2);
}

} // namespace
} // namespace kivo
