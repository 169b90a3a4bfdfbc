// Guards the 16-bit storage of sounds: it is chosen only where it keeps every sample exactly,
// and a render from it is bit for bit the render from the same samples as floats, placed,
// moving, at any gain, whole or as a view.
#include "EngineFixture.h"
#include "core/audio/library/SampleCache.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace kivo {
namespace {

using test::EngineFixture;
using test::keptForTheRun;

TEST(Pcm16Storage, IsChosenOnlyWhereEverySampleComesBackExactly) {
    const float step = AudioBuffer::kPcm16Scale;
    struct Case {
        const char* what;
        std::vector<float> samples;
        bool sixteenBit;
    };
    const Case cases[] = {
        {"16-bit values, both ends", {-1.0F, -step, 0.0F, step, 32767 * step, 0.25F}, true},
        {"full scale +1 has no 16-bit value", {0.0F, 1.0F}, false},
        {"between two 16-bit steps", {0.0F, step * 0.5F}, false},
        {"a negative zero would come back positive", {step, -0.0F}, false},
        {"below -1", {-1.0F - step}, false},
        {"not a number", {std::numeric_limits<float>::quiet_NaN()}, false},
        {"resampled-looking", {0.1F}, false},
    };
    for (const Case& c : cases) {
        const auto buffer = AudioBuffer::createSmallest(c.samples);
        EXPECT_EQ(buffer->pcm16() != nullptr, c.sixteenBit) << c.what;
        EXPECT_EQ(buffer->data() != nullptr, !c.sixteenBit) << c.what;
        ASSERT_EQ(buffer->frameLength(), c.samples.size()) << c.what;
        EXPECT_EQ(buffer->storageBytes(),
                  c.samples.size() * (c.sixteenBit ? sizeof(std::int16_t) : sizeof(float)))
            << c.what;
        const std::vector<float> back = buffer->toFloats();
        // Bit for bit, so a NaN or a zero's sign counts too.
        EXPECT_EQ(std::memcmp(back.data(), c.samples.data(), back.size() * sizeof(float)), 0)
            << c.what;
    }
    // The decoder's path: a 16-bit file's samples reach the cache in half the memory.
    PcmBuffer pcm = PcmBuffer::make({48000.0, 1}, 3);
    pcm.channels[0] = {0.5F, -0.5F, step};
    pcm.frameLength = 3;
    EXPECT_NE(toAudioBuffer(std::move(pcm))->pcm16(), nullptr);
}

// The same sound as floats and as 16-bit integers on two engines: every output bit the same.
TEST(Pcm16Storage, RendersBitForBitWhatTheFloatSamplesRender) {
    std::vector<float> samples(700);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto k =
            static_cast<int>(std::lround(32000.0 * std::sin(0.05 * static_cast<double>(i))));
        samples[i] = static_cast<float>(k) * AudioBuffer::kPcm16Scale;
    }
    const auto floats = AudioBuffer::create(samples);
    const auto integers = AudioBuffer::createSmallest(samples);
    ASSERT_NE(integers->pcm16(), nullptr);
    struct Voice {
        std::shared_ptr<const AudioBuffer> whole;
        std::size_t offset;
        std::size_t length;
        Placement placement;
        bool placed;
    };
    const auto render = [&](const std::shared_ptr<const AudioBuffer>& whole) {
        EngineFixture f;
        MixerNode& sub = f.engine.createMixer();
        sub.setOutputVolume(0.61F);
        PlayerNode& still = f.engine.createPlayer(sub);
        PlayerNode& moving = f.engine.createPlayer(f.engine.mainMixer());
        PlayerNode& slice = f.engine.createPlayer(sub);
        still.setVolume(0.37F);
        moving.setVolume(0.83F);
        slice.setVolume(1.3F);
        f.start();
        still.play();
        moving.play();
        slice.play();
        still.scheduleBuffer(*keptForTheRun(whole));
        moving.scheduleBuffer(*keptForTheRun(whole), false, Placement::moving(0.9F, -0.7F));
        slice.scheduleBuffer(*keptForTheRun(AudioBuffer::view(whole, 123, 301)), true,
                             Placement::at(0.2F));
        return f.output.pullStereo(1024);
    };
    const std::vector<float> expected = render(floats);
    const std::vector<float> got = render(integers);
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_EQ(std::memcmp(got.data(), expected.data(), got.size() * sizeof(float)), 0);
    EXPECT_NE(expected, std::vector<float>(expected.size(), 0.0F)); // something was rendered
}

} // namespace
} // namespace kivo
