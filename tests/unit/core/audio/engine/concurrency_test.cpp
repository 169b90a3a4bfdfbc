// Guards the hand-over between the control side and a render thread running at the same time:
// a lost, duplicated or torn command would change the rendered sample count.
#include "EngineFixture.h"

#include <atomic>
#include <thread>

namespace kivo {
namespace {

using test::constant;
using test::EngineFixture;

TEST(EngineConcurrency, EveryFrameScheduledWhileRenderingIsRenderedOnce) {
    EngineFixture f(64); // a small ring, so the producer also meets a full one now and then
    MixerNode& sub = f.engine.createMixer();
    std::vector<PlayerNode*> nodes;
    for (int i = 0; i < 4; ++i) {
        nodes.push_back(&f.engine.createPlayer(sub));
    }
    f.start();
    for (PlayerNode* n : nodes) {
        n->play();
    }

    std::atomic<bool> done{false};
    std::atomic<double> rendered{0.0};
    std::thread render([&] {
        std::vector<float> period(128);
        double sum = 0.0;
        while (!done.load(std::memory_order_acquire)) {
            f.output.pull(std::span<float>(period));
            for (float s : period) {
                sum += s;
            }
        }
        f.output.pull(std::span<float>(period)); // the last commands sent before `done`
        for (float s : period) {
            sum += s;
        }
        rendered.store(sum);
    });

    const AudioBuffer* unit = constant(37, 1.0F);
    std::size_t accepted = 0;
    for (int i = 0; i < 4000; ++i) {
        PlayerNode& node = *nodes[static_cast<std::size_t>(i) % nodes.size()];
        if (node.scheduleBuffer(*unit)) {
            ++accepted;
        }
        node.setVolume(1.0F);
    }
    // Wait for the render thread to work through every queue; it never stops pulling.
    for (PlayerNode* n : nodes) {
        while (n->queuedBuffers() > 0) {
            std::this_thread::yield();
        }
    }
    done.store(true, std::memory_order_release);
    render.join();

    EXPECT_GT(accepted, 0U);
    EXPECT_EQ(accepted + f.engine.droppedCommands(), 4000U);
    EXPECT_DOUBLE_EQ(rendered.load(), static_cast<double>(accepted * 37));
}

} // namespace
} // namespace kivo
