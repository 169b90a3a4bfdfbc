// Guards the stereo mix: an unplaced buffer must be the mono mix on both channels bit for bit
// (what keeps spatial sound off identical to before), a placed one must follow the
// constant-power law, a moving one must travel, and the limiter must not shift a sound's place.
#include "EngineFixture.h"
#include "core/audio/engine/PanLaw.h"

#include <cmath>
#include <numbers>

namespace kivo {
namespace {

using test::constant;
using test::EngineFixture;
using test::ramp;

std::vector<float> channel(const std::vector<float>& interleaved, std::size_t which) {
    std::vector<float> out;
    for (std::size_t i = which; i < interleaved.size(); i += 2) {
        out.push_back(interleaved[i]);
    }
    return out;
}

TEST(PanLaw, IsConstantPowerWithTheMiddleAtMinusThreeDecibels) {
    struct Case {
        float position;
        float left;
        float right;
    };
    const float half = std::numbers::sqrt2_v<float> / 2.0F;
    const Case cases[] = {
        {-1.0F, 1.0F, 0.0F},
        {0.0F, half, half},
        {1.0F, 0.0F, 1.0F},
        {-0.5F, static_cast<float>(std::cos(std::numbers::pi / 8)),
         static_cast<float>(std::sin(std::numbers::pi / 8))},
        {-7.0F, 1.0F, 0.0F},        // clamped
        {3.0F, 0.0F, 1.0F},         // clamped
        {std::nanf(""), half, half} // no position: the middle
    };
    for (const Case& c : cases) {
        const PanGains g = constantPowerPan(c.position);
        EXPECT_NEAR(g.left, c.left, 1e-6F) << c.position;
        EXPECT_NEAR(g.right, c.right, 1e-6F) << c.position;
        EXPECT_NEAR(g.left * g.left + g.right * g.right, 1.0F, 1e-6F) << c.position;
    }
}

TEST(StereoMixing, AnUnplacedBufferIsTheMonoMixOnBothChannels) {
    EngineFixture f;
    MixerNode& sub = f.engine.createMixer();
    sub.setOutputVolume(0.3F);
    PlayerNode& node = f.engine.createPlayer(sub);
    node.setVolume(0.7F);
    f.start();
    const AudioBuffer* a = ramp(300, 0.001F, 0.003F);
    node.play();
    node.scheduleBuffer(*a);
    const std::vector<float> out = f.output.pullStereo(384);
    for (std::size_t i = 0; i < 300; ++i) {
        const float mono = a->sample(i) * 0.7F * 0.3F;
        ASSERT_EQ(out[2 * i], mono) << i; // bit for bit, not near
        ASSERT_EQ(out[2 * i + 1], mono) << i;
    }
}

TEST(StereoMixing, APlacedBufferSoundsByThePanLawAndVoicesKeepTheirOwnPlaces) {
    EngineFixture f;
    MixerNode& sub = f.engine.createMixer();
    PlayerNode& leftVoice = f.engine.createPlayer(sub);
    PlayerNode& rightVoice = f.engine.createPlayer(sub);
    f.start();
    leftVoice.play();
    rightVoice.play();
    leftVoice.scheduleBuffer(*constant(128, 1.0F), false, Placement::at(-0.8F));
    rightVoice.scheduleBuffer(*constant(128, 10.0F), false, Placement::at(0.6F));
    const std::vector<float> out = f.output.pullStereo(128);
    const PanGains l = constantPowerPan(-0.8F);
    const PanGains r = constantPowerPan(0.6F);
    EXPECT_NEAR(out[0], 1.0F * l.left + 10.0F * r.left, 1e-5F);
    EXPECT_NEAR(out[1], 1.0F * l.right + 10.0F * r.right, 1e-5F);
    EXPECT_GT(l.left, l.right);
    EXPECT_GT(r.right, r.left);
}

TEST(StereoMixing, AMovingBufferTravelsFromItsStartToItsEnd) {
    EngineFixture f;
    PlayerNode& node = f.engine.createPlayer(f.engine.mainMixer());
    f.start();
    node.play();
    const std::size_t frames = 256 * 8;
    node.scheduleBuffer(*constant(frames, 1.0F), false, Placement::moving(1.0F, -1.0F));
    const std::vector<float> out = f.output.pullStereo(frames);
    const std::vector<float> left = channel(out, 0);
    const std::vector<float> right = channel(out, 1);
    // Starts on the right, passes the middle halfway, ends at the left.
    EXPECT_NEAR(left.front(), 0.0F, 1e-6F);
    EXPECT_NEAR(right.front(), 1.0F, 1e-6F);
    EXPECT_NEAR(left[frames / 2], right[frames / 2], 1e-6F);
    EXPECT_GT(left.back(), 0.99F);
    EXPECT_LT(right.back(), 0.1F);
    for (std::size_t i = 1; i < frames; ++i) {
        ASSERT_GE(left[i], left[i - 1]) << i; // never back the other way
        // Constant power, less the slight dip of a straight glide between the block ends.
        ASSERT_NEAR(left[i] * left[i] + right[i] * right[i], 1.0F, 1e-2F) << i;
    }
}

TEST(StereoMixing, TheLimiterLowersBothChannelsAlikeSoTheSoundStaysInPlace) {
    EngineFixture f(AudioEngine::kDefaultRingCapacity, MasterLimit::on);
    PlayerNode& node = f.engine.createPlayer(f.engine.mainMixer());
    f.start();
    node.play();
    node.scheduleBuffer(*constant(256, 3.0F), false, Placement::at(-0.5F));
    const std::vector<float> out = f.output.pullStereo(256);
    const PanGains g = constantPowerPan(-0.5F);
    EXPECT_LE(std::fabs(out[0]), PeakLimiter::kCeiling);
    EXPECT_NEAR(out[0] / out[1], g.left / g.right, 1e-4F);
    EXPECT_NEAR(out[0], PeakLimiter::kCeiling, 1e-6F); // the louder channel meets the ceiling
}

TEST(StereoMixing, APlacementBelongsToItsBufferNotToTheVoice) {
    EngineFixture f;
    PlayerNode& node = f.engine.createPlayer(f.engine.mainMixer());
    f.start();
    node.play();
    node.scheduleBuffer(*constant(128, 1.0F), false, Placement::at(1.0F));
    node.scheduleBuffer(*constant(128, 0.5F)); // unplaced, queued behind
    const std::vector<float> out = f.output.pullStereo(256);
    EXPECT_NEAR(out[0], 0.0F, 1e-6F);
    EXPECT_NEAR(out[1], 1.0F, 1e-6F);
    EXPECT_EQ(out[2 * 128], 0.5F);
    EXPECT_EQ(out[2 * 128 + 1], 0.5F);
}

} // namespace
} // namespace kivo
