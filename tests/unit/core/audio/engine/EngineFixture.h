#pragma once

#include "core/audio/engine/AudioEngine.h"
#include "core/audio/engine/OfflineAudioOutput.h"
#include "support/kivo_test/Fakes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kivo::test {

// An engine on the offline output, rendered on the test thread. These tests check the graph's
// arithmetic with frames told apart by values far past full scale, so the safety limiter is off
// unless a test asks for it (limiter_test.cpp covers it).
struct EngineFixture {
    explicit EngineFixture(std::size_t ringCapacity = AudioEngine::kDefaultRingCapacity,
                           MasterLimit limit = MasterLimit::off)
        : engine(output, log, ringCapacity, limit) {}

    void start() {
        const auto started = engine.start();
        ASSERT_TRUE(started) << started.error();
    }

    OfflineAudioOutput output;
    CapturingLog log;
    AudioEngine engine;
};

// The bare pointer a node is handed, as the render thread sees it. The engine owns no buffer;
// these tests' buffers are kept until the test binary ends, so no render can outlive one.
inline const AudioBuffer* keptForTheRun(std::shared_ptr<const AudioBuffer> buffer) {
    static std::vector<std::shared_ptr<const AudioBuffer>> kept;
    kept.push_back(std::move(buffer));
    return kept.back().get();
}

// Samples start, start + step, start + 2 step, ...: every frame is distinguishable.
inline const AudioBuffer* ramp(std::size_t frames, float start, float step = 1.0F) {
    std::vector<float> samples(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        samples[i] = start + step * static_cast<float>(i);
    }
    return keptForTheRun(AudioBuffer::create(std::move(samples)));
}

inline const AudioBuffer* constant(std::size_t frames, float value) {
    return keptForTheRun(AudioBuffer::create(std::vector<float>(frames, value)));
}

} // namespace kivo::test
