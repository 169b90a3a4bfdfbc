#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace kivo {

// An immutable stretch of 48 kHz mono float samples, the one format the engine mixes: a whole
// decoded sound, or a view of part of one (the slices of a pack's sprite are views of the one
// converted sprite, so the sprite is decoded and resampled once and its samples held once).
//
// Threads and lifetime: created and destroyed on control threads (loaders, the main thread,
// the sample player's reclaim), never on the render thread. Whoever keeps a buffer holds a
// shared_ptr to it; a view keeps the samples of the buffer it was cut from alive. The render
// thread only reads a buffer through the bare pointer a command carried and never owns one, so
// a buffer handed to a player node must be kept until the engine reports that no render can
// reach it any more (AudioEngine::RenderMark; the sample player's cache does that for every
// buffer it hands out).
class AudioBuffer {
public:
    // Takes the samples; `frameCapacity` is the room the producer asked for (at least the
    // sample count; smaller values are raised to it). Never returns null.
    static std::shared_ptr<const AudioBuffer> create(std::vector<float> samples,
                                                     std::size_t frameCapacity = 0);
    // Frames [offset, offset + length) of `whole`, clamped to what it holds; copies nothing and
    // keeps `whole`'s samples alive. Never returns null (an offset past the end gives an empty
    // view).
    static std::shared_ptr<const AudioBuffer> view(const std::shared_ptr<const AudioBuffer>& whole,
                                                   std::size_t offset, std::size_t length);

    std::span<const float> samples() const { return {data_, length_}; }
    const float* data() const { return data_; }
    std::size_t frameLength() const { return length_; }
    // The producer's room for a whole buffer; a view's is its length.
    std::size_t frameCapacity() const { return capacity_; }
    // Length in seconds at the engine rate.
    double duration() const;
    // Bytes of samples this buffer keeps alive: all of its whole's, for a view.
    std::size_t storageBytes() const { return storage_->size() * sizeof(float); }
    // Whether `other` holds (part of) the same samples.
    bool sharesStorageWith(const AudioBuffer& other) const { return storage_ == other.storage_; }

    AudioBuffer(const AudioBuffer&) = delete;
    AudioBuffer& operator=(const AudioBuffer&) = delete;
    ~AudioBuffer() = default;

private:
    struct Made {}; // only create and view make buffers
public:
    AudioBuffer(Made, std::shared_ptr<const std::vector<float>> storage, const float* data,
                std::size_t length, std::size_t capacity)
        : storage_(std::move(storage)), data_(data), length_(length), capacity_(capacity) {}

private:
    std::shared_ptr<const std::vector<float>> storage_;
    const float* data_;
    std::size_t length_;
    std::size_t capacity_;
};

} // namespace kivo
