// Guards the play path: round-robin voices that queue instead of cutting off, clamped volumes,
// the bounded random gain, the fallback click for unknown names, and what is heard as a result.
#include "core/audio/library/ClickSynthesis.h"
#include "core/util/Random.h"
#include "unit/core/audio/player/PlayerFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace kivo {
namespace {

using test::kWubFrames;
using test::kWubLevel;
using test::PlayerFixture;

TEST(SamplePlayer, ElevenScrollPlaysQueueTheEleventhOnVoiceZeroBehindTheFirst) {
    PlayerFixture f;
    f.preloadTestSamples();

    // Ten voices at once stay below the safety limiter's ceiling at this category volume.
    constexpr float kVolume = 0.15F;
    for (int i = 0; i < 11; ++i) {
        f.player->play("Wub", SoundCategory::scroll, kVolume, 1.0F);
    }

    EXPECT_EQ(f.player->cursor(SoundCategory::scroll), 1U);
    EXPECT_EQ(f.player->voiceQueuedBuffers(SoundCategory::scroll, 0), 2U);
    float sum = 0.0F;
    for (std::size_t i = 0; i < 10; ++i) {
        sum += f.player->voiceVolume(SoundCategory::scroll, i);
        if (i > 0) {
            EXPECT_EQ(f.player->voiceQueuedBuffers(SoundCategory::scroll, i), 1U) << i;
        }
    }
    f.elapse(0.125); // 6000 frames
    // Ten voices sound together; then voice 0 alone plays its queued second copy, starting on
    // the frame the first one ended; then silence.
    EXPECT_NEAR(f.frameAt(0), kWubLevel * kVolume * sum, 1e-5);
    EXPECT_NEAR(f.frameAt(kWubFrames - 1), kWubLevel * kVolume * sum, 1e-5);
    const float voice0 = f.player->voiceVolume(SoundCategory::scroll, 0);
    EXPECT_NEAR(f.frameAt(kWubFrames), kWubLevel * kVolume * voice0, 1e-6);
    EXPECT_NEAR(f.frameAt(2 * kWubFrames - 1), kWubLevel * kVolume * voice0, 1e-6);
    EXPECT_EQ(f.peakBetween(2 * kWubFrames, f.framesRendered()), 0.0F);
    EXPECT_EQ(f.player->voiceQueuedBuffers(SoundCategory::scroll, 0), 0U);
}

TEST(SamplePlayer, FourteenTypingPlaysWrapTheTypingCursorAndLeaveScrollAlone) {
    PlayerFixture f;
    f.player->play("key_modern_1", SoundCategory::typing, 0.5F, 1.0F);
    EXPECT_EQ(f.player->cursor(SoundCategory::typing), 1U);
    for (int i = 1; i < 14; ++i) {
        f.player->play("key_modern_1", SoundCategory::typing, 0.5F, 1.0F);
    }
    EXPECT_EQ(f.player->cursor(SoundCategory::typing), 0U);
    EXPECT_EQ(f.player->cursor(SoundCategory::scroll), 0U);
    EXPECT_EQ(f.player->cursor(SoundCategory::hapticTick), 0U);
}

TEST(SamplePlayer, VolumeAndGainAreClampedIntoUnitRange) {
    struct Case {
        float volume, gain, submixer, voiceLow, voiceHigh;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {1.7F, -0.2F, 1.0F, 0.0F, 0.0F},
        {-0.5F, 3.0F, 0.0F, 0.9F, 1.0F},
        {nan, nan, 0.0F, 0.0F, 0.0F},
        {0.25F, 1.0F, 0.25F, 0.9F, 1.0F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.volume << " / " << c.gain);
        PlayerFixture f;
        f.preloadTestSamples();
        f.player->play("Wub", SoundCategory::scroll, c.volume, c.gain);
        EXPECT_EQ(f.player->submixerVolume(SoundCategory::scroll), c.submixer);
        const float voice = f.player->voiceVolume(SoundCategory::scroll, 0);
        EXPECT_GE(voice, c.voiceLow);
        EXPECT_LE(voice, c.voiceHigh);
        f.elapse(0.01);
        EXPECT_NEAR(f.frameAt(10), kWubLevel * c.submixer * voice, 1e-6);
    }
}

TEST(SamplePlayer, GainOfOneHalfLandsBetween045And05AndVaries) {
    PlayerFixture f;
    float low = 1.0F;
    float high = 0.0F;
    for (int i = 0; i < 400; ++i) {
        f.player->play("__tick_soft", SoundCategory::mouse, 1.0F, 0.5F);
        const float v =
            f.player->voiceVolume(SoundCategory::mouse, static_cast<std::size_t>(i % 6));
        low = std::min(low, v);
        high = std::max(high, v);
    }
    EXPECT_GE(low, 0.45F);
    EXPECT_LE(high, 0.5F);
    EXPECT_GT(high - low, 0.04F); // drawn afresh per play, spread over the range
}

TEST(SamplePlayer, UnknownNamePlaysTheThirtyMillisecondFallbackClick) {
    PlayerFixture f;
    f.player->play("never_loaded", SoundCategory::gesture, 0.5F, 1.0F);
    f.elapse(0.05);

    const auto click = makeFallbackClick(kCanonicalFormat, kFallbackLowHz, kFallbackHighHz);
    ASSERT_TRUE(click.has_value());
    const float gain = 0.5F * f.player->voiceVolume(SoundCategory::gesture, 0);
    for (std::size_t i : {0UL, 1UL, 15UL, 300UL, 1439UL}) {
        EXPECT_NEAR(f.frameAt(i), click->channels[0][i] * gain, 1e-6) << i;
    }
    EXPECT_GT(f.peakBetween(0, 1440), 0.1F * gain);
    EXPECT_EQ(f.peakBetween(1440, f.framesRendered()), 0.0F);
    EXPECT_EQ(f.player->cachedBuffer("never_loaded"), nullptr);
}

TEST(SamplePlayer, FailedFallbackSynthesisPlaysNothingMovesNothingAndIsNotRetried) {
    int syntheses = 0;
    PlayerFixture f([&syntheses]() -> std::optional<PcmBuffer> {
        ++syntheses;
        return std::nullopt;
    });
    SoundSettings settings;
    settings.scrollVolume = 0.8;
    f.player->applyVolumes(settings);

    f.player->play("never_loaded", SoundCategory::scroll, 0.3F, 1.0F);
    f.player->play("never_loaded", SoundCategory::scroll, 0.3F, 1.0F);
    f.elapse(0.05);

    EXPECT_EQ(syntheses, 1);
    EXPECT_EQ(f.player->cursor(SoundCategory::scroll), 0U);
    EXPECT_FLOAT_EQ(f.player->submixerVolume(SoundCategory::scroll), 0.8F);
    EXPECT_EQ(f.peakBetween(0, f.framesRendered()), 0.0F);
}

TEST(SamplePlayer, TicksPlayRightAfterConstructionAndOtherNamesFallBack) {
    PlayerFixture f;
    for (HapticTickSound tick : allCases<HapticTickSound>()) {
        EXPECT_NE(f.player->cachedBuffer(sampleName(tick)), nullptr) << sampleName(tick);
    }
    EXPECT_EQ(f.player->cachedBuffer("Wub"), nullptr);

    f.player->play("__tick_crisp", SoundCategory::hapticTick, 1.0F, 1.0F);
    f.elapse(0.05);

    const float voice = f.player->voiceVolume(SoundCategory::hapticTick, 0);
    EXPECT_NEAR(f.peakBetween(0, 960), 0.3F * voice, 1e-6);
    EXPECT_EQ(f.peakBetween(960, f.framesRendered()), 0.0F);
}

TEST(SamplePlayer, ApplyVolumesMapsEachSettingToItsSubmixerClamped) {
    PlayerFixture f;
    SoundSettings settings;
    settings.scrollVolume = 0.1;
    settings.typingVolume = 0.2;
    settings.mouseVolume = 1.7;
    settings.dragVolume = 0.4;
    settings.gestureVolume = -1.0;
    settings.hapticTickVolume = 0.6;

    f.player->applyVolumes(settings);

    EXPECT_FLOAT_EQ(f.player->submixerVolume(SoundCategory::scroll), 0.1F);
    EXPECT_FLOAT_EQ(f.player->submixerVolume(SoundCategory::typing), 0.2F);
    EXPECT_FLOAT_EQ(f.player->submixerVolume(SoundCategory::mouse), 1.0F);
    EXPECT_FLOAT_EQ(f.player->submixerVolume(SoundCategory::drag), 0.4F);
    EXPECT_FLOAT_EQ(f.player->submixerVolume(SoundCategory::gesture), 0.0F);
    EXPECT_FLOAT_EQ(f.player->submixerVolume(SoundCategory::hapticTick), 0.6F);
}

TEST(SamplePlayer, PreloadedSampleKeepsItsConvertedCapacityAndMissingOnesAreLogged) {
    PlayerFixture f;
    test::writeSoundFile(f.dir.path() / "Sounds" / "key_modern_1.wav",
                         {44100, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                         test::sineFrames(441, 44100, 700, {0.4, 0.4}));
    const std::vector<std::string_view> names{"key_modern_1", "key_modern_2", "__tick_warm"};

    f.player->preload(names);

    const AudioBuffer* key = f.player->cachedBuffer("key_modern_1");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->frameCapacity(), 480U + 64U);
    EXPECT_EQ(f.player->cachedBuffer("key_modern_2"), nullptr);
    EXPECT_TRUE(
        f.log.contains("[Purlo] Sample missing: key_modern_2.wav (fallback click will be used)."));
    EXPECT_FALSE(
        f.log.contains("[Purlo] Sample missing: __tick_warm.wav (fallback click will be used)."));
}

TEST(SamplePlayer, SameRequestsWithTheSameSeedRenderIdenticalSamples) {
    auto run = [] {
        PlayerFixture f;
        f.preloadTestSamples();
        f.player->startDragLoop("drag_loop", 0.3F);
        for (int i = 0; i < 12; ++i) {
            f.player->play("Wub", SoundCategory::scroll, 0.8F,
                           1.0F - 0.04F * static_cast<float>(i));
            f.player->play("__tick_warm", SoundCategory::hapticTick, 0.35F, 1.0F);
            f.elapse(0.011);
        }
        f.player->play("never_loaded", SoundCategory::mouse, 0.4F, 1.0F);
        f.player->stopDragLoop();
        f.elapse(0.3);
        return f.rendered;
    };
    const std::vector<float> first = run();
    const std::vector<float> second = run();
    EXPECT_GT(test::peakOf(first), 0.2F);
    EXPECT_EQ(first, second);
}

// −1 dBFS: the master bus never goes past it, so the device never clips.
const float kCeiling = static_cast<float>(std::pow(10.0, -1.0 / 20.0));

TEST(SamplePlayer, EightClicksAtOneInstantStayBelowFullScale) {
    PlayerFixture f;
    f.preloadTestSamples();
    for (int i = 0; i < 8; ++i) {
        f.player->play("Wub", SoundCategory::scroll, 0.28F, 1.0F); // eight sum past 1.0
    }
    f.elapse(0.06);
    EXPECT_LE(f.peakBetween(0, f.framesRendered()), kCeiling);
    EXPECT_GT(f.peakBetween(0, f.framesRendered()), 0.85F); // limited, not muted
}

TEST(SamplePlayer, RandomBurstsInEveryCategoryStayBelowFullScale) {
    const std::vector<std::string_view> names{"Wub", "__tick_crisp", "__tick_softBass",
                                              "never_loaded"};
    for (std::uint64_t seed : {1U, 2U, 3U}) {
        PlayerFixture f;
        f.preloadTestSamples();
        Random random(seed);
        for (int step = 0; step < 200; ++step) { // 2 s in 10 ms steps
            const auto plays = static_cast<int>(random.uniformFloat(0.0F, 6.0F));
            for (int p = 0; p < plays; ++p) {
                const auto category = static_cast<SoundCategory>(random.uniformFloat(0.0F, 5.99F));
                const auto name = names[static_cast<std::size_t>(random.uniformFloat(0.0F, 3.99F))];
                f.player->play(name, category, random.uniformFloat(0.5F, 1.0F), 1.0F);
            }
            f.elapse(0.01);
        }
        EXPECT_LE(f.peakBetween(0, f.framesRendered()), kCeiling) << "seed " << seed;
    }
}

} // namespace
} // namespace kivo
