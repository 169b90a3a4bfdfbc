// Render cost of one 128-frame period with 0, 6 and all 47 voices of the player's graph
// sounding (six submixers, 46 pool nodes and the drag loop node). One period lasts 2.667 ms, so
// the share of one core is the time per iteration divided by 2667 µs (13.3 µs = 0.5 %).
// The second argument is the safety limiter (1 on, as the application runs, 0 off): six voices
// stay below its ceiling, all 47 together go past it, so it works on every sample there.
// The third is the voices' placement: 0 none (spatial sound off: the mono mix on both
// channels), 1 each at its own place, 2 each moving across (a swipe). The fourth is the
// playback rate: 0 every voice read as it is, 1 each at its own rate from 0.97 to 1.03 (read
// between samples, as Variation plays keys). Every run renders the two interleaved channels the
// outputs take.
//
//   build/release/bench/kivo_bench_audio_engine
#include "core/audio/engine/AudioEngine.h"
#include "core/audio/engine/OfflineAudioOutput.h"
#include "core/ports/LogSink.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace kivo {
namespace {

class NullLog final : public LogSink {
public:
    void writeLine(std::string_view /*line*/) override {}
};

void renderPeriod(benchmark::State& state) {
    const auto sounding = static_cast<std::size_t>(state.range(0));
    const MasterLimit limit = state.range(1) != 0 ? MasterLimit::on : MasterLimit::off;
    const auto placement = state.range(2);
    const bool varispeed = state.range(3) != 0;
    NullLog log;
    OfflineAudioOutput output;
    AudioEngine engine(output, log, AudioEngine::kDefaultRingCapacity, limit);
    std::vector<PlayerNode*> nodes;
    std::vector<MixerNode*> submixers;
    for (int pool : {10, 14, 6, 6, 6, 4}) {
        submixers.push_back(&engine.createMixer());
        for (int n = 0; n < pool; ++n) {
            nodes.push_back(&engine.createPlayer(*submixers.back()));
        }
    }
    nodes.push_back(&engine.createPlayer(*submixers[3])); // the drag loop node
    (void)engine.start(); // a failed start shows as silence in the figures
    std::vector<float> samples(48000);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = 0.1F * std::sin(0.05F * static_cast<float>(i));
    }
    const auto tone = AudioBuffer::create(samples);
    for (std::size_t i = 0; i < sounding; ++i) {
        nodes[i]->setVolume(0.8F);
        nodes[i]->play();
        const float p = -1.0F + 2.0F * static_cast<float>(i) / 46.0F;
        const float rate = varispeed ? 0.97F + 0.06F * static_cast<float>(i) / 47.0F : 1.0F;
        if (placement == 0) {
            nodes[i]->scheduleBuffer(*tone, /*loops=*/true, std::nullopt, rate);
        } else {
            nodes[i]->scheduleBuffer(*tone, /*loops=*/true,
                                     placement == 1 ? Placement::at(p) : Placement::moving(p, -p),
                                     rate);
        }
    }
    std::vector<float> period(2 * 128);
    for (auto _ : state) {
        output.pullStereo(std::span<float>(period));
        benchmark::DoNotOptimize(period.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(renderPeriod)->ArgsProduct({{0, 6, 47}, {1, 0}, {0, 1, 2}, {0, 1}});

} // namespace
} // namespace kivo
