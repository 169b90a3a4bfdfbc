// Guards the sound path against heap allocation: the render callback with every voice sounding
// (unplaced, placed and moving across in stereo, each at its own playback rate), the same with the
// rewind history that the libpulse output keeps (history points, rewinds and the renders that
// overwrite its queue), and a play request for a cached sample on a running engine, spatial sound
// off and on, and a sound pack's key press and release, varied, from the interaction controller
// through the real player (an allocation in the render callback can miss the device's deadline and
// be heard as a dropout).
#include "AllocationCounter.h"
#include "core/audio/engine/AudioBuffer.h"
#include "core/audio/engine/AudioEngine.h"
#include "core/audio/engine/OfflineAudioOutput.h"
#include "core/feedback/InteractionController.h"
#include "unit/core/audio/player/PlayerFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace kivo {
namespace {

// 47 players on six mixers (five of eight, one of seven).
std::vector<PlayerNode*> createFortySevenPlayers(AudioEngine& engine) {
    std::vector<PlayerNode*> nodes;
    for (int m = 0; m < 6; ++m) {
        MixerNode& mixer = engine.createMixer();
        for (int n = 0; n < (m == 5 ? 7 : 8); ++n) {
            nodes.push_back(&engine.createPlayer(mixer));
        }
    }
    return nodes;
}

TEST(AudioPathAllocation, RenderingFortySevenVoicesAllocatesNothing) {
    test::CapturingLog log;
    OfflineAudioOutput output;
    AudioEngine engine(output, log);
    const std::vector<PlayerNode*> nodes = createFortySevenPlayers(engine);
    ASSERT_EQ(nodes.size(), 47U);
    const auto started = engine.start();
    ASSERT_TRUE(started) << started.error();

    // One second of a quiet tone per voice, queued twice, so every voice sounds throughout; on
    // every other voice from 16-bit storage (the tone is made of 16-bit values).
    std::vector<float> tone(48000);
    for (std::size_t i = 0; i < tone.size(); ++i) {
        // + 0: a small negative rounds off to -0, which has no 16-bit value.
        const float k =
            std::round(327.68F * static_cast<float>(std::sin(0.05 * static_cast<double>(i))));
        tone[i] = (k + 0.0F) / 32768.0F;
    }
    const auto buffer = AudioBuffer::create(tone);
    const auto sixteenBit = AudioBuffer::createSmallest(tone);
    ASSERT_NE(sixteenBit->pcm16(), nullptr);
    for (std::size_t n = 0; n < nodes.size(); ++n) {
        const AudioBuffer& sound = n % 2 == 0 ? *buffer : *sixteenBit;
        ASSERT_TRUE(nodes[n]->scheduleBuffer(sound));
        ASSERT_TRUE(nodes[n]->scheduleBuffer(sound));
        nodes[n]->play();
    }

    std::array<float, 128> period{};
    float peak = 0.0F;
    long total = 0;
    {
        test::CountAllocations scope;
        for (int i = 0; i < 500;
             ++i) { // 1.33 s: crosses from each voice's first buffer to its second
            output.pull(period);
            for (float s : period) {
                peak = std::max(peak, std::abs(s));
            }
        }
        total = scope.count();
    }
    EXPECT_EQ(total, 0);
    EXPECT_NEAR(peak, 47 * 0.01F, 0.01F); // all 47 voices were mixed, in phase
}

TEST(AudioPathAllocation, FortySevenPlacedMovingStereoVoicesAllocateNothing) {
    test::CapturingLog log;
    OfflineAudioOutput output;
    AudioEngine engine(output, log);
    const std::vector<PlayerNode*> nodes = createFortySevenPlayers(engine);
    const auto started = engine.start();
    ASSERT_TRUE(started) << started.error();
    const auto buffer = AudioBuffer::create(std::vector<float>(48000, 0.01F));
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // Every other voice moves across; the rest sit still at spread-out places.
        const float p = -1.0F + 2.0F * static_cast<float>(i) / 46.0F;
        const Placement placement = i % 2 == 0 ? Placement::moving(p, -p) : Placement::at(p);
        ASSERT_TRUE(nodes[i]->scheduleBuffer(*buffer, false, placement));
        ASSERT_TRUE(nodes[i]->scheduleBuffer(*buffer, false, placement));
        nodes[i]->play();
    }

    std::array<float, 2 * 128> period{};
    float peakLeft = 0.0F;
    float peakRight = 0.0F;
    long total = 0;
    {
        test::CountAllocations scope;
        for (int i = 0; i < 500; ++i) { // 1.33 s: crosses into each voice's second buffer
            output.pullStereo(period);
            for (std::size_t f = 0; f < 128; ++f) {
                peakLeft = std::max(peakLeft, std::abs(period[2 * f]));
                peakRight = std::max(peakRight, std::abs(period[2 * f + 1]));
            }
        }
        total = scope.count();
    }
    EXPECT_EQ(total, 0);
    EXPECT_GT(peakLeft, 0.1F); // the voices were mixed on both sides
    EXPECT_GT(peakRight, 0.1F);
}

TEST(AudioPathAllocation, FortySevenVoicesEachAtItsOwnRateAllocateNothing) {
    test::CapturingLog log;
    OfflineAudioOutput output;
    AudioEngine engine(output, log);
    const std::vector<PlayerNode*> nodes = createFortySevenPlayers(engine);
    const auto started = engine.start();
    ASSERT_TRUE(started) << started.error();
    const auto buffer = AudioBuffer::create(std::vector<float>(48000, 0.01F));
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // From 0.96 to 1.04: read between samples, every voice at another speed.
        const float rate = 0.96F + 0.08F * static_cast<float>(i) / 46.0F;
        ASSERT_TRUE(nodes[i]->scheduleBuffer(*buffer, false, std::nullopt, rate));
        ASSERT_TRUE(nodes[i]->scheduleBuffer(*buffer, false, std::nullopt, rate));
        nodes[i]->play();
    }

    std::array<float, 128> period{};
    float peak = 0.0F;
    long total = 0;
    {
        test::CountAllocations scope;
        for (int i = 0; i < 500; ++i) { // 1.33 s: crosses into each voice's second buffer
            output.pull(period);
            for (float s : period) {
                peak = std::max(peak, std::abs(s));
            }
        }
        total = scope.count();
    }
    EXPECT_EQ(total, 0);
    EXPECT_NEAR(peak, 47 * 0.01F, 0.01F); // every voice was mixed
}

// An output that drives its engine's render itself, with a rewind history, as the libpulse
// output does: frames behind the queue, and a rewind over the queue for each change.
class RewindingOutput final : public AudioOutput {
public:
    void attach(AudioRenderSource& source, EventHandler /*handler*/) override {
        source_ = &source;
        source.keepHistory(4096);
    }
    Result<void> start() override { return {}; }
    bool resume() override { return true; }
    void pause() override {}
    void close() override {}
    bool isRunning() const override { return true; }
    AudioStreamFormat format() const override { return {}; }
    AudioRenderSource& source() { return *source_; }

private:
    AudioRenderSource* source_ = nullptr;
};

TEST(AudioPathAllocation, RenderingWithRewindHistoryAndRewindingAllocatesNothing) {
    test::CapturingLog log;
    RewindingOutput output;
    AudioEngine engine(output, log);
    const std::vector<PlayerNode*> nodes = createFortySevenPlayers(engine);
    ASSERT_TRUE(engine.start());
    const auto buffer = AudioBuffer::create(std::vector<float>(4800, 0.01F));
    std::vector<float> queue(2 * 2048);
    output.source().render(queue.data(), 2048); // the stream's first request: the history fills

    long total = 0;
    float peak = 0.0F;
    {
        test::CountAllocations scope;
        for (int i = 0; i < 200; ++i) {
            // A change on some voice, then the rewrite: back over the queue, render it again.
            PlayerNode& node = *nodes[static_cast<std::size_t>(i) % nodes.size()];
            node.play();
            node.scheduleBuffer(*buffer);
            const std::size_t back = output.source().rewind(1800);
            output.source().render(queue.data(), back + 128);
            output.source().renderHolding(queue.data(), 1200); // a request behind the queue
            peak = std::max(peak, std::abs(queue[0]));
        }
        total = scope.count();
    }
    EXPECT_EQ(total, 0);
    EXPECT_GT(peak, 0.025F); // several voices sounded together
}

TEST(AudioPathAllocation, PublishingWhatLeftTheQueuesAllocatesNothing) {
    // The render thread's part in freeing buffers: finishes, stops and a reset published as it
    // takes them up. The check (renderPassed) and the freeing run on control threads.
    test::CapturingLog log;
    OfflineAudioOutput output;
    AudioEngine engine(output, log);
    const std::vector<PlayerNode*> nodes = createFortySevenPlayers(engine);
    const auto started = engine.start();
    ASSERT_TRUE(started) << started.error();
    const auto shortTone = AudioBuffer::create(std::vector<float>(100, 0.01F));
    const auto loop = AudioBuffer::create(std::vector<float>(64, 0.01F));
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        ASSERT_TRUE(nodes[i]->scheduleBuffer(i % 2 == 0 ? *shortTone : *loop, i % 2 != 0));
        nodes[i]->play();
    }
    const AudioEngine::RenderMark mark = engine.markRender();

    std::array<float, 128> period{};
    long total = 0;
    {
        test::CountAllocations scope;
        output.pull(period); // the short ones finish
        nodes[1]->stop();
        output.pull(period);
        engine.discardQueued(); // the other loops go with a reset
        output.pull(period);
        total = scope.count();
    }
    EXPECT_EQ(total, 0);
    EXPECT_TRUE(engine.renderPassed(mark));
}

TEST(AudioPathAllocation, PlayingACachedSampleAllocatesNothing) {
    test::PlayerFixture fixture;
    fixture.preloadTestSamples();
    // The first play of a category may set up its idle timer; measure the steady state.
    fixture.player->play("Wub", SoundCategory::scroll, 0.8F, 1.0F);
    fixture.elapse(0.01);

    long total = 0;
    {
        test::CountAllocations scope;
        for (int i = 0; i < 20; ++i) {
            fixture.player->play("Wub", SoundCategory::scroll, 0.8F, 0.9F);
        }
        total = scope.count();
    }
    EXPECT_EQ(total, 0);
    fixture.elapse(0.1);
    EXPECT_GT(fixture.peakBetween(0, fixture.framesRendered()), 0.3F); // the plays did sound
}

TEST(AudioPathAllocation, PlayingAPlacedSampleWithSpatialSoundOnAllocatesNothing) {
    test::PlayerFixture fixture;
    fixture.preloadTestSamples();
    fixture.player->setSpatialSound(true);
    fixture.player->play("Wub", SoundCategory::scroll, 0.8F, 1.0F, Placement::at(-0.5F));
    fixture.elapse(0.01);

    long total = 0;
    {
        test::CountAllocations scope;
        for (int i = 0; i < 20; ++i) {
            fixture.player->play("Wub", SoundCategory::scroll, 0.8F, 0.9F,
                                 Placement::moving(-1.0F, 1.0F));
        }
        total = scope.count();
    }
    EXPECT_EQ(total, 0);
}

TEST(AudioPathAllocation, APacksKeyPressAndReleaseThroughThePlayerAllocateNothing) {
    test::PlayerFixture fixture;
    fixture.preloadTestSamples();
    test::RecordingHapticPerformer performer;
    HapticEngine haptics(fixture.clock, fixture.mainQueue, performer);
    // Variation lively: every press and release is read at its own rate, between samples.
    SoundSettings varied;
    varied.typingVariation = TypingVariation::lively;
    SettingsSnapshot settings{varied};
    Random random(3);
    TypingPackSelection pack;
    auto keys = std::make_shared<PackKeyMap>();
    keys->press[30] = {"Wub", "drag_loop"}; // two takes: one random draw per press
    keys->release[30] = {"drag_loop"};
    pack.publish(keys);
    InteractionController controller(*fixture.player, haptics, settings, random, &pack);
    controller.handle(InteractionEvent::keyDown(30, false)); // the typing pool's first start
    controller.handle(InteractionEvent::keyUp(30));
    fixture.elapse(0.01);

    long total = 0;
    {
        test::CountAllocations scope;
        for (int i = 0; i < 20; ++i) {
            controller.handle(InteractionEvent::keyDown(30, false));
            controller.handle(InteractionEvent::keyUp(30));
        }
        total = scope.count();
    }
    EXPECT_EQ(total, 0);
    fixture.elapse(0.1);
    EXPECT_GT(fixture.peakBetween(0, fixture.framesRendered()), 0.3F); // the keys did sound
}

} // namespace
} // namespace kivo
