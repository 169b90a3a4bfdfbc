// Guards the engine's running state against its output: a failed start, a lost device and its
// return must reach the owner, and an offline render must give the same samples on every run.
#include "EngineFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace kivo {
namespace {

using test::constant;
using test::EngineFixture;
using test::ramp;

TEST(EngineState, FailedStartIsReportedAndTheNextStartTriesAgain) {
    EngineFixture f;
    f.output.failNextStarts(1);
    const auto started = f.engine.start();
    ASSERT_FALSE(started);
    EXPECT_FALSE(started.error().empty());
    EXPECT_EQ(f.engine.state(), EngineState::failed);
    // The output retries by itself; the device coming back resumes the engine.
    std::vector<AudioOutputEvent> events;
    f.engine.setRouteChangeHandler([&](AudioOutputEvent e) { events.push_back(e); });
    f.output.restoreDevice();
    EXPECT_EQ(f.engine.state(), EngineState::running);
    EXPECT_EQ(events, std::vector<AudioOutputEvent>{AudioOutputEvent::deviceRestored});
}

TEST(EngineState, LostDeviceStopsTheEngineAndTellsTheOwnerBothWays) {
    EngineFixture f;
    PlayerNode& node = f.engine.createPlayer(f.engine.mainMixer());
    std::vector<std::string> seen;
    f.engine.setRouteChangeHandler([&](AudioOutputEvent e) {
        seen.push_back(std::string(toString(e)) + "/" + toString(f.engine.state()));
    });
    f.start();
    node.play();
    node.scheduleBuffer(*constant(1000, 0.5F));
    f.output.loseDevice();
    EXPECT_FALSE(f.engine.isRunning());
    EXPECT_EQ(f.output.pull(64), std::vector<float>(64, 0.0F));
    EXPECT_FALSE(f.engine.start()) << "the output is still retrying";
    f.output.restoreDevice();
    EXPECT_TRUE(f.engine.isRunning());
    EXPECT_EQ(f.output.pull(64), std::vector<float>(64, 0.5F));
    EXPECT_EQ(seen, (std::vector<std::string>{"deviceLost/failed", "deviceRestored/running"}));
}

TEST(EngineState, RestartAfterLossStopsNodesAndPlaysNewSounds) {
    EngineFixture f;
    PlayerNode& node = f.engine.createPlayer(f.engine.mainMixer());
    f.start();
    node.play();
    node.scheduleBuffer(*constant(1000, 0.5F), /*loops=*/true);
    f.output.loseDevice();
    f.output.setDeviceFormat(44100, 2);
    // What the owner does on a route change: stop, start again, start its nodes.
    f.engine.stop();
    f.output.restoreDevice();
    f.start();
    EXPECT_EQ(f.engine.outputFormat().deviceSampleRate, 44100);
    node.play();
    node.scheduleBuffer(*ramp(3, 1.0F));
    EXPECT_EQ(f.output.pull(4), (std::vector<float>{1, 2, 3, 0}));
}

std::uint64_t fnv1a(const std::vector<float>& samples) {
    std::uint64_t h = 1469598103934665603ULL;
    for (float s : samples) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &s, sizeof bits);
        for (int b = 0; b < 4; ++b) {
            h = (h ^ ((bits >> (8 * b)) & 0xFFU)) * 1099511628211ULL;
        }
    }
    return h;
}

// A busy session: 12 nodes on 3 submixers, overlapping, queued, looping, stopped, re-volumed.
std::vector<float> renderSession() {
    EngineFixture f;
    std::vector<PlayerNode*> nodes;
    for (int m = 0; m < 3; ++m) {
        MixerNode& sub = f.engine.createMixer();
        sub.setOutputVolume(0.3F + 0.2F * static_cast<float>(m));
        for (int n = 0; n < 4; ++n) {
            nodes.push_back(&f.engine.createPlayer(sub));
        }
    }
    f.start();
    const AudioBuffer* click = ramp(700, 0.01F, -0.0001F);
    const AudioBuffer* tone = ramp(333, -0.2F, 0.001F);
    std::vector<float> out;
    for (int period = 0; period < 400; ++period) {
        PlayerNode& node = *nodes[static_cast<std::size_t>(period * 7) % nodes.size()];
        if (period % 3 == 0) {
            node.play();
            node.setVolume(0.5F + 0.001F * static_cast<float>(period));
            node.scheduleBuffer(period % 2 == 0 ? *click : *tone, period % 29 == 0);
        }
        if (period % 41 == 0) {
            nodes[static_cast<std::size_t>(period) % nodes.size()]->stop();
        }
        const std::vector<float> chunk = f.output.pull(128 + static_cast<std::size_t>(period % 5));
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

TEST(EngineState, OfflineRenderIsDeterministic) {
    const std::vector<float> first = renderSession();
    const std::vector<float> second = renderSession();
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(fnv1a(first), fnv1a(second));
    // Not trivially equal because silent: the session is loud enough to hash something real.
    float peak = 0.0F;
    for (float s : first) {
        peak = std::max(peak, std::abs(s));
    }
    EXPECT_GT(peak, 0.01F);
}

} // namespace
} // namespace kivo
