// Guards the sound path against heap allocation: the render callback with every voice sounding,
// and a play request for a cached sample on a running engine (an allocation in the render
// callback can miss the device's deadline and be heard as a dropout).
#include "AllocationCounter.h"
#include "core/audio/engine/AudioBuffer.h"
#include "core/audio/engine/AudioEngine.h"
#include "core/audio/engine/OfflineAudioOutput.h"
#include "unit/audio/player/PlayerFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace kivo {
namespace {

TEST(AudioPathAllocation, RenderingFortySevenVoicesAllocatesNothing) {
    test::CapturingLog log;
    OfflineAudioOutput output;
    AudioEngine engine(output, log);
    std::vector<PlayerNode*> nodes;
    for (int m = 0; m < 6; ++m) {
        MixerNode& mixer = engine.createMixer();
        for (int n = 0; n < (m == 5 ? 7 : 8); ++n) {
            nodes.push_back(&engine.createPlayer(mixer));
        }
    }
    ASSERT_EQ(nodes.size(), 47U);
    std::string error;
    ASSERT_TRUE(engine.start(error)) << error;

    // One second of a quiet tone per voice, queued twice, so every voice sounds throughout.
    std::vector<float> tone(48000);
    for (std::size_t i = 0; i < tone.size(); ++i) {
        tone[i] = 0.01F * static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
    }
    const AudioBuffer* buffer = AudioBuffer::create(tone);
    for (PlayerNode* node : nodes) {
        ASSERT_TRUE(node->scheduleBuffer(*buffer));
        ASSERT_TRUE(node->scheduleBuffer(*buffer));
        node->play();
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

} // namespace
} // namespace kivo
