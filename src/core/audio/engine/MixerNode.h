#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

namespace kivo {

class AudioEngine;

// Sums any number of stereo inputs and applies its output volume. Created by AudioEngine, which
// owns it; the main mixer is one too. setOutputVolume/outputVolume are callable from the control
// thread (any thread); the render thread reads the volume once per block.
class MixerNode {
public:
    // Linear gain applied to the summed inputs; nominally 0 ... 1, stored as given. A change is
    // a change for the render thread like a command (AudioOutput::changesQueued): an output that
    // rewrites its queue applies it from there instead of behind the queue.
    void setOutputVolume(float volume);
    float outputVolume() const { return volume_.load(std::memory_order_relaxed); }
    // Position in the engine's mixer list; 0 is the main mixer.
    int index() const { return index_; }

    MixerNode(const MixerNode&) = delete;
    MixerNode& operator=(const MixerNode&) = delete;

private:
    friend class AudioEngine;
    MixerNode(AudioEngine& engine, int index, std::size_t blockFrames)
        : engine_(engine), index_(index), left_(blockFrames, 0.0F), right_(blockFrames, 0.0F) {}

    AudioEngine& engine_;
    const int index_;
    std::atomic<float> volume_{1.0F};
    static_assert(std::atomic<float>::is_always_lock_free);

    // Render thread only.
    std::vector<float> left_; // this block's sum of inputs, per channel, sized once
    std::vector<float> right_;
    bool sounding_ = false; // left_ and right_ hold input this block
};

} // namespace kivo
