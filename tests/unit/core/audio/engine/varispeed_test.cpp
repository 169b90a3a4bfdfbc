// Guards a voice read at a playback rate other than 1: every output frame is the buffer read at
// frame · rate, linearly between its two samples (towards silence past the last), for exactly
// as many frames as that stays inside the buffer; no seam or drift at block and period
// boundaries, the next queued buffer straight behind it, and rates outside the range held to
// it (a rate that is no number plays at 1), 16-bit samples read as the floats they stand for.
#include "EngineFixture.h"

#include <cmath>
#include <limits>
#include <span>
#include <vector>

namespace kivo {
namespace {

using test::EngineFixture;
using test::ramp;

// What a voice reading `samples` at `rate` sounds, frame by frame.
std::vector<float> readAt(std::span<const float> samples, double rate) {
    std::vector<float> out;
    for (std::size_t k = 0; static_cast<double>(k) * rate < static_cast<double>(samples.size());
         ++k) {
        const double at = static_cast<double>(k) * rate;
        const auto whole = static_cast<std::size_t>(at);
        const auto fraction = static_cast<float>(at - static_cast<double>(whole));
        const float a = samples[whole];
        const float b = whole + 1 < samples.size() ? samples[whole + 1] : 0.0F;
        out.push_back(a + (b - a) * fraction);
    }
    return out;
}

std::vector<float> render(const std::vector<const AudioBuffer*>& buffers, float rate,
                          std::size_t periods) {
    EngineFixture f;
    PlayerNode& node = f.engine.createPlayer(f.engine.mainMixer());
    f.start();
    node.play();
    for (const AudioBuffer* buffer : buffers) {
        EXPECT_TRUE(node.scheduleBuffer(*buffer, false, std::nullopt, rate));
    }
    return f.output.pullPeriods(periods);
}

TEST(Varispeed, ReadsBetweenSamplesForAsLongAsTheRateReachesIntoTheBuffer) {
    const AudioBuffer* four = ramp(4, 0.0F);
    const struct {
        float rate;
        std::vector<float> expected; // then silence
    } cases[] = {
        {2.0F, {0.0F, 2.0F}},
        {0.5F, {0.0F, 0.5F, 1.0F, 1.5F, 2.0F, 2.5F, 3.0F, 1.5F}}, // the last half-way to silence
        {1.5F, {0.0F, 1.5F, 3.0F}},                               // 4.5 lies past the end
        {10.0F, {0.0F}},                                          // held to 4
    };
    for (const auto& c : cases) {
        std::vector<float> out = render({four}, c.rate, 1);
        std::vector<float> expected = c.expected;
        expected.resize(out.size(), 0.0F);
        EXPECT_EQ(out, expected) << "rate " << c.rate;
    }
    // A rate that is no number plays the buffer as it is.
    std::vector<float> out = render({four}, std::numeric_limits<float>::quiet_NaN(), 1);
    out.resize(5);
    EXPECT_EQ(out, (std::vector<float>{0.0F, 1.0F, 2.0F, 3.0F, 0.0F}));
}

TEST(Varispeed, SixteenBitSamplesReadAsTheirFloats) {
    // 0, 1/4, 2/4, 3/4 of full scale kept as 16-bit integers: the same as the floats.
    const AudioBuffer* pcm = test::keptForTheRun(AudioBuffer::createPcm16({0, 8192, 16384, 24576}));
    ASSERT_NE(pcm->pcm16(), nullptr);
    std::vector<float> out = render({pcm}, 0.5F, 1);
    out.resize(9);
    EXPECT_EQ(out,
              (std::vector<float>{0.0F, 0.125F, 0.25F, 0.375F, 0.5F, 0.625F, 0.75F, 0.375F, 0.0F}));
}

TEST(Varispeed, NoSeamAcrossBlocksAndPeriodsAndTheNextBufferFollowsAtOnce) {
    // 1000 + 300 frames at 1.37 cross 128-frame periods and 256-frame blocks at fractional
    // read positions.
    const AudioBuffer* a = ramp(1000, 1.0F, 0.25F);
    const AudioBuffer* b = ramp(300, -50.0F, -0.5F);
    for (const float rate : {1.37F, 0.61F}) {
        const std::vector<float> out = render({a, b}, rate, 24);
        std::vector<float> expected = readAt(a->toFloats(), rate);
        const std::vector<float> second = readAt(b->toFloats(), rate);
        expected.insert(expected.end(), second.begin(), second.end());
        ASSERT_LE(expected.size(), out.size());
        expected.resize(out.size(), 0.0F);
        for (std::size_t i = 0; i < out.size(); ++i) {
            ASSERT_FLOAT_EQ(out[i], expected[i]) << "rate " << rate << ", frame " << i;
        }
    }
}

} // namespace
} // namespace kivo
