// Guards fast typing where a user hears it: 30 key presses a second for two seconds, rendered by
// the real `kivo replay --render`, must each start on the render quantum its event asks for.
// The key sounds ring on for up to 200 ms, so several overlap; if one queued behind another's
// tail in a typing voice it would come out late, and the typist would hear the lag.
#include "RenderHarness.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <string>

namespace kivo::test {
namespace {

using Kind = TraceEvent::Kind;

constexpr double kKeysPerSecond = 30.0;
constexpr int kPresses = 60;

// The best least-squares fit of any of `takes` at `at`, over `length` frames.
Fit bestFitOver(const std::vector<float>& mix, std::size_t at,
                const std::vector<std::vector<float>>& takes, std::size_t length) {
    Fit best;
    for (const auto& take : takes) {
        const Fit fit = fitSample(mix, at, take, length);
        if (fit.residual < best.residual) {
            best = fit;
        }
    }
    return best;
}

TEST(ReplayTyping, ThirtyKeysASecondEachStartOnTheirOwnQuantum) {
    for (const std::string profile : {"modern", "minimal"}) {
        SCOPED_TRACE(profile);
        std::vector<std::vector<float>> takes;
        for (int v = 1; v <= 5; ++v) {
            takes.push_back(shippedSample("key_" + profile + "_" + std::to_string(v)));
            ASSERT_FALSE(takes.back().empty());
        }
        std::vector<TraceEvent> events;
        for (int i = 0; i < kPresses; ++i) {
            events.push_back(interaction(i / kKeysPerSecond, Kind::keyDown,
                                         InteractionEvent::keyDown(KEY_A, false)));
        }
        TempDir dir;
        const std::string settings =
            std::string("[General]\ntypingProfile=") +
            (profile == "modern" ? "Modern Mechanical" : "Minimal Mechanical") + "\n";
        const Rendered r = renderTrace(dir, traceText(events), settings);
        ASSERT_EQ(r.process.status, 0) << r.process.err;
        ASSERT_EQ(r.sampleRate, kRate);

        const std::size_t period = startFrame(1.0 / kKeysPerSecond);
        for (int i = 0; i < kPresses; ++i) {
            const double t = i / kKeysPerSecond;
            const std::size_t start = startFrame(t);
            // Until the next press, the mix is this key over the tails of the earlier ones
            // (each about 30 dB down by then): one take explains nearly all of it, at this
            // frame and at no frame a quantum later.
            const Fit here = bestFitOver(r.samples, start, takes, period - kQuantum);
            EXPECT_LT(here.residual, 0.2) << "press " << i << " at " << t << " s";
            const Fit late = bestFitOver(r.samples, start + kQuantum, takes, period - kQuantum);
            EXPECT_GT(late.residual, here.residual + 0.3) << "press " << i << " at " << t << " s";
        }
        // The last press still rings out in full.
        EXPECT_GE(r.samples.size(), startFrame((kPresses - 1) / kKeysPerSecond) + takes[0].size());
    }
}

} // namespace
} // namespace kivo::test
