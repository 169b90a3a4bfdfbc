// Guards when a buffer may be freed: a RenderMark is passed only once the render thread has
// published that every buffer scheduled before it has left its node's queue — finished,
// stopped, or voided by a reset whose commands never reached the render thread. Freeing one
// earlier would have the render thread read freed memory.
#include "EngineFixture.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

using test::constant;
using test::EngineFixture;

TEST(RenderMark, PassesOnceEveryBufferScheduledBeforeItHasFinished) {
    EngineFixture f;
    PlayerNode& a = f.engine.createPlayer(f.engine.mainMixer());
    PlayerNode& b = f.engine.createPlayer(f.engine.mainMixer());
    f.start();
    a.play();
    b.play();
    EXPECT_TRUE(f.engine.renderPassed(f.engine.markRender())); // nothing handed over yet

    a.scheduleBuffer(*constant(100, 0.5F));
    b.scheduleBuffer(*constant(10, 0.5F));
    b.scheduleBuffer(*constant(30, 0.5F)); // queued behind the first on b
    const AudioEngine::RenderMark mark = f.engine.markRender();
    EXPECT_FALSE(f.engine.renderPassed(mark)); // the commands are still in the ring
    f.output.pull(20);
    EXPECT_FALSE(f.engine.renderPassed(mark)); // both voices still sound
    f.output.pull(30);
    EXPECT_FALSE(f.engine.renderPassed(mark)); // b is done, a still sounds
    // A buffer scheduled after the mark does not hold it back.
    b.scheduleBuffer(*constant(1000, 0.5F));
    f.output.pull(50);
    EXPECT_TRUE(f.engine.renderPassed(mark));
    EXPECT_FALSE(f.engine.renderPassed(f.engine.markRender()));
}

TEST(RenderMark, AStoppedLoopOrAnUntakenResetPassesOnceTheRenderSeesIt) {
    EngineFixture f;
    PlayerNode& loop = f.engine.createPlayer(f.engine.mainMixer());
    PlayerNode& queued = f.engine.createPlayer(f.engine.mainMixer());
    f.start();
    loop.play();
    loop.scheduleBuffer(*constant(16, 0.5F), /*loops=*/true);
    f.output.pull(64);
    const AudioEngine::RenderMark looping = f.engine.markRender();
    f.output.pull(1000);
    EXPECT_FALSE(f.engine.renderPassed(looping)); // a loop sounds until stopped
    loop.stop();
    EXPECT_FALSE(f.engine.renderPassed(looping)); // the stop has not reached the render yet
    f.output.pull(1);
    EXPECT_TRUE(f.engine.renderPassed(looping));

    // Commands voided by a reset before any render took them up: the render never sees their
    // sequence numbers, yet taking up the reset is enough.
    queued.play();
    queued.scheduleBuffer(*constant(500, 0.5F));
    queued.scheduleBuffer(*constant(500, 0.5F));
    f.engine.discardQueued();
    const AudioEngine::RenderMark voided = f.engine.markRender();
    EXPECT_FALSE(f.engine.renderPassed(voided));
    f.output.pull(1);
    EXPECT_TRUE(f.engine.renderPassed(voided));
}

TEST(RenderMark, AnEmptyBufferQueuedBehindASoundingOneIsDoneOnlyWithIt) {
    EngineFixture f;
    PlayerNode& node = f.engine.createPlayer(f.engine.mainMixer());
    f.start();
    node.play();
    node.scheduleBuffer(*constant(100, 0.5F));
    f.output.pull(10);
    node.scheduleBuffer(*test::keptForTheRun(AudioBuffer::create({})));
    const AudioEngine::RenderMark mark = f.engine.markRender();
    f.output.pull(10);
    // Done would say "everything up to the empty one": the sounding buffer too.
    EXPECT_FALSE(f.engine.renderPassed(mark));
    EXPECT_EQ(node.queuedBuffers(), 2U);
    f.output.pull(100);
    EXPECT_TRUE(f.engine.renderPassed(mark));
    EXPECT_EQ(node.queuedBuffers(), 0U);
}

} // namespace
} // namespace kivo
