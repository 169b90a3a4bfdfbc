// Guards what the mixer renders: gaps or overlaps between queued buffers, seams in loops, wrong
// gain products, sound after stop, and lost or silently overwritten commands.
#include "EngineFixture.h"

namespace kivo {
namespace {

using test::constant;
using test::EngineFixture;
using test::ramp;

TEST(Mixing, QueuedBuffersPlayBackToBackAcrossPeriodAndBlockBoundaries) {
    EngineFixture f;
    MixerNode& sub = f.engine.createMixer();
    PlayerNode& node = f.engine.createPlayer(sub);
    f.start();
    // 100 + 300 + 7 frames against 128-frame periods and 256-frame blocks.
    const AudioBuffer* a = ramp(100, 1.0F);
    const AudioBuffer* b = ramp(300, 1000.0F);
    const AudioBuffer* c = ramp(7, 5000.0F);
    node.play();
    ASSERT_TRUE(node.scheduleBuffer(*a));
    ASSERT_TRUE(node.scheduleBuffer(*b));
    ASSERT_TRUE(node.scheduleBuffer(*c));
    EXPECT_EQ(node.queuedBuffers(), 3U);

    const std::vector<float> out = f.output.pullPeriods(4);
    std::vector<float> expected;
    for (const AudioBuffer* buffer : {a, b, c}) {
        expected.insert(expected.end(), buffer->data(), buffer->data() + buffer->frameLength());
    }
    expected.resize(out.size(), 0.0F);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(node.queuedBuffers(), 0U);
    EXPECT_TRUE(node.isPlaying()); // the timeline keeps running with nothing queued
}

TEST(Mixing, QueuedCountFallsAsBuffersFinish) {
    EngineFixture f;
    PlayerNode& node = f.engine.createPlayer(f.engine.mainMixer());
    f.start();
    node.play();
    node.scheduleBuffer(*constant(200, 0.5F));
    node.scheduleBuffer(*constant(200, 0.5F));
    f.output.pull(199);
    EXPECT_EQ(node.queuedBuffers(), 2U);
    f.output.pull(1);
    EXPECT_EQ(node.queuedBuffers(), 1U);
    f.output.pull(200);
    EXPECT_EQ(node.queuedBuffers(), 0U);
}

TEST(Mixing, NothingSoundsBeforePlayAndScheduledBuffersStartFromTheirFirstFrame) {
    EngineFixture f;
    PlayerNode& node = f.engine.createPlayer(f.engine.mainMixer());
    f.start();
    const AudioBuffer* a = ramp(64, 1.0F);
    node.scheduleBuffer(*a);
    EXPECT_EQ(f.output.pull(128), std::vector<float>(128, 0.0F));
    node.play();
    std::vector<float> out = f.output.pull(64);
    EXPECT_EQ(out, a->toFloats());
}

TEST(Mixing, LoopRepeatsSeamlesslyUntilStopAndBlocksBuffersQueuedBehindIt) {
    EngineFixture f;
    MixerNode& sub = f.engine.createMixer();
    PlayerNode& node = f.engine.createPlayer(sub);
    f.start();
    const AudioBuffer* loop = ramp(50, 1.0F);
    node.scheduleBuffer(*loop, /*loops=*/true);
    node.scheduleBuffer(*constant(10, 99.0F));
    node.play();

    const std::vector<float> out = f.output.pullPeriods(8); // 1024 frames, 20.48 loops
    for (std::size_t i = 0; i < out.size(); ++i) {
        ASSERT_EQ(out[i], loop->sample(i % 50)) << "frame " << i;
    }
    EXPECT_EQ(node.queuedBuffers(), 2U);

    node.stop();
    EXPECT_FALSE(node.isPlaying());
    EXPECT_EQ(node.queuedBuffers(), 0U);
    EXPECT_EQ(f.output.pull(256), std::vector<float>(256, 0.0F));
    node.play(); // the discarded buffers do not come back
    EXPECT_EQ(f.output.pull(256), std::vector<float>(256, 0.0F));
}

TEST(Mixing, GainIsNodeTimesSubmixerTimesMainAndInputsSum) {
    struct Case {
        float node, submixer, main;
    };
    const Case cases[] = {
        {1.0F, 1.0F, 1.0F}, {0.5F, 1.0F, 1.0F}, {1.0F, 0.25F, 1.0F},
        {1.0F, 1.0F, 0.5F}, {0.5F, 0.5F, 0.5F}, {0.0F, 1.0F, 1.0F},
    };
    for (const Case& c : cases) {
        EngineFixture f;
        MixerNode& subA = f.engine.createMixer();
        MixerNode& subB = f.engine.createMixer();
        PlayerNode& a = f.engine.createPlayer(subA);
        PlayerNode& b = f.engine.createPlayer(subB);
        PlayerNode& direct = f.engine.createPlayer(f.engine.mainMixer());
        f.start();
        a.setVolume(c.node);
        subA.setOutputVolume(c.submixer);
        f.engine.mainMixer().setOutputVolume(c.main);
        b.setVolume(1.0F);
        subB.setOutputVolume(0.125F);
        direct.setVolume(0.0625F);
        for (PlayerNode* n : {&a, &b, &direct}) {
            n->play();
            n->scheduleBuffer(*constant(300, 1.0F));
        }
        const float expected = (c.node * c.submixer + 0.125F + 0.0625F) * c.main;
        const std::vector<float> out = f.output.pull(300);
        for (float s : out) {
            ASSERT_FLOAT_EQ(s, expected)
                << "node " << c.node << " sub " << c.submixer << " main " << c.main;
        }
    }
}

TEST(Mixing, VolumeChangeReachesABufferAlreadySoundingAtTheNextPull) {
    EngineFixture f;
    PlayerNode& node = f.engine.createPlayer(f.engine.mainMixer());
    f.start();
    node.play();
    node.scheduleBuffer(*constant(256, 1.0F));
    EXPECT_EQ(f.output.pull(128), std::vector<float>(128, 1.0F));
    node.setVolume(0.25F);
    EXPECT_EQ(f.output.pull(128), std::vector<float>(128, 0.25F));
}

TEST(Mixing, StopSilencesAtOnceAndOnlyThatNode) {
    EngineFixture f;
    PlayerNode& a = f.engine.createPlayer(f.engine.mainMixer());
    PlayerNode& b = f.engine.createPlayer(f.engine.mainMixer());
    f.start();
    for (PlayerNode* n : {&a, &b}) {
        n->play();
    }
    a.scheduleBuffer(*constant(1000, 0.5F));
    b.scheduleBuffer(*constant(1000, 0.25F));
    EXPECT_EQ(f.output.pull(100), std::vector<float>(100, 0.75F));
    a.stop();
    EXPECT_EQ(f.output.pull(100), std::vector<float>(100, 0.25F));
}

TEST(Mixing, PausedEngineRendersNothingAndResumesWhereItWas) {
    EngineFixture f;
    PlayerNode& node = f.engine.createPlayer(f.engine.mainMixer());
    f.start();
    const AudioBuffer* a = ramp(200, 1.0F);
    node.play();
    node.scheduleBuffer(*a);
    f.output.pull(100);
    f.engine.pause();
    EXPECT_EQ(f.engine.state(), EngineState::paused);
    EXPECT_EQ(f.output.pull(128), std::vector<float>(128, 0.0F));
    f.start();
    const std::vector<float> out = f.output.pull(100);
    EXPECT_EQ(out, std::vector<float>(a->data() + 100, a->data() + a->frameLength()));
}

TEST(Mixing, EngineStopVoidsEverythingQueuedBeforeItButNotAfter) {
    EngineFixture f;
    PlayerNode& a = f.engine.createPlayer(f.engine.mainMixer());
    PlayerNode& b = f.engine.createPlayer(f.engine.mainMixer());
    f.start();
    a.play();
    a.scheduleBuffer(*constant(500, 1.0F));
    f.output.pull(10);
    // These never reached the render thread before the stop: they must not sound after it.
    b.play();
    b.scheduleBuffer(*constant(500, 2.0F));
    f.engine.stop();
    EXPECT_EQ(f.engine.state(), EngineState::stopped);
    EXPECT_FALSE(a.isPlaying());
    EXPECT_EQ(b.queuedBuffers(), 0U);
    const AudioBuffer* after = ramp(20, 1.0F);
    b.play();
    b.scheduleBuffer(*after);
    f.start();
    const std::vector<float> out = f.output.pull(40);
    std::vector<float> expected = after->toFloats();
    expected.resize(40, 0.0F);
    EXPECT_EQ(out, expected);
}

TEST(Mixing, FullRingRefusesCountsAndLogsWithoutOverwriting) {
    EngineFixture f(8);
    PlayerNode& node = f.engine.createPlayer(f.engine.mainMixer());
    // Not started: nothing drains the ring.
    int accepted = 0;
    for (int i = 0; i < 12; ++i) {
        accepted += node.scheduleBuffer(*constant(1, static_cast<float>(i + 1))) ? 1 : 0;
    }
    EXPECT_EQ(accepted, 8);
    EXPECT_EQ(f.engine.droppedCommands(), 4U);
    EXPECT_EQ(node.queuedBuffers(), 8U);
    // Logged at the 1st, 2nd and 4th refusal, not at every one.
    EXPECT_EQ(f.log.lines().size(), 3U);
    EXPECT_TRUE(
        f.log.contains("[Purlo] Audio command ring full — command dropped (4 dropped so far)."));

    // The first eight survive in order; the refused ones never appear.
    node.play(); // refused too: the ring is still full
    EXPECT_FALSE(node.isPlaying());
    f.start();
    f.output.pull(1);
    node.play();
    const std::vector<float> out = f.output.pull(8);
    EXPECT_EQ(out, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(Mixing, NodeQueueBoundIsEnforcedOnTheControlSide) {
    EngineFixture f;
    PlayerNode& node = f.engine.createPlayer(f.engine.mainMixer());
    f.start();
    const AudioBuffer* one = constant(10, 1.0F);
    for (std::size_t i = 0; i < PlayerNode::kMaxQueued; ++i) {
        ASSERT_TRUE(node.scheduleBuffer(*one));
    }
    EXPECT_FALSE(node.scheduleBuffer(*one));
    EXPECT_EQ(f.engine.droppedCommands(), 1U);
    EXPECT_TRUE(f.log.contains(
        "[Purlo] Audio player node queue full — command dropped (1 dropped so far)."));
    node.play();
    f.output.pull(10);
    EXPECT_TRUE(node.scheduleBuffer(*one)); // room again once one finished
}

TEST(Mixing, EmptyBufferIsSkippedEvenWhenLooping) {
    EngineFixture f;
    PlayerNode& node = f.engine.createPlayer(f.engine.mainMixer());
    f.start();
    node.play();
    node.scheduleBuffer(*test::keptForTheRun(AudioBuffer::create({})), /*loops=*/true);
    node.scheduleBuffer(*constant(4, 0.5F));
    EXPECT_EQ(f.output.pull(6), (std::vector<float>{0.5F, 0.5F, 0.5F, 0.5F, 0.0F, 0.0F}));
}

} // namespace
} // namespace kivo
