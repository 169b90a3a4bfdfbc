#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kivo {

// An immutable stretch of 48 kHz mono samples, the one format the engine mixes: a whole decoded
// sound, or a view of part of one (the slices of a pack's sprite are views of the one converted
// sprite, so the sprite is decoded and resampled once and its samples held once).
//
// Storage: floats, or, where every sample is an exact 16-bit value (k / 32768, as a 16-bit file
// decodes without resampling), those 16-bit integers: half the memory, and the engine reads
// them back as the very same floats (k * 2^-15 is exact), so a render does not change by a bit.
// Exactly one of data() and pcm16() is non-null (both null for an empty buffer).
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
    static constexpr float kPcm16Scale = 1.0F / 32768.0F; // a 16-bit sample's float is k * this

    // Takes the samples; `frameCapacity` is the room the producer asked for (at least the
    // sample count; smaller values are raised to it). Never returns null.
    static std::shared_ptr<const AudioBuffer> create(std::vector<float> samples,
                                                     std::size_t frameCapacity = 0);
    // The same from 16-bit samples (each sample's value is k * kPcm16Scale).
    static std::shared_ptr<const AudioBuffer> createPcm16(std::vector<std::int16_t> samples,
                                                          std::size_t frameCapacity = 0);
    // The samples kept as 16-bit integers where every one is an exact 16-bit value (a negative
    // zero is not: it would come back positive), else as they are.
    static std::shared_ptr<const AudioBuffer> createSmallest(std::vector<float> samples,
                                                             std::size_t frameCapacity = 0);
    // Frames [offset, offset + length) of `whole`, clamped to what it holds; copies nothing and
    // keeps `whole`'s samples alive. Never returns null (an offset past the end gives an empty
    // view).
    static std::shared_ptr<const AudioBuffer> view(const std::shared_ptr<const AudioBuffer>& whole,
                                                   std::size_t offset, std::size_t length);

    // Float storage: the samples; else null.
    const float* data() const { return floats_; }
    // 16-bit storage: the samples as integers (value = k * kPcm16Scale); else null.
    const std::int16_t* pcm16() const { return pcm16_; }
    // Sample `frame` (< frameLength()) as a float, whatever the storage.
    float sample(std::size_t frame) const {
        return floats_ != nullptr ? floats_[frame]
                                  : static_cast<float>(pcm16_[frame]) * kPcm16Scale;
    }
    // Every sample as a float (a copy; control threads).
    std::vector<float> toFloats() const;
    std::size_t frameLength() const { return length_; }
    // The producer's room for a whole buffer; a view's is its length.
    std::size_t frameCapacity() const { return capacity_; }
    // Length in seconds at the engine rate.
    double duration() const;
    // Bytes of samples this buffer keeps alive: all of its whole's, for a view.
    std::size_t storageBytes() const { return storageBytes_; }
    // Whether `other` holds (part of) the same samples.
    bool sharesStorageWith(const AudioBuffer& other) const { return storage_ == other.storage_; }

    AudioBuffer(const AudioBuffer&) = delete;
    AudioBuffer& operator=(const AudioBuffer&) = delete;
    ~AudioBuffer() = default;

private:
    struct Made {}; // only the factories make buffers
public:
    struct Samples {
        std::shared_ptr<const void> storage; // keeps the samples alive
        std::size_t storageBytes = 0;
        const float* floats = nullptr;
        const std::int16_t* pcm16 = nullptr;
    };
    AudioBuffer(Made, Samples samples, std::size_t length, std::size_t capacity)
        : storage_(std::move(samples.storage)), storageBytes_(samples.storageBytes),
          floats_(samples.floats), pcm16_(samples.pcm16), length_(length), capacity_(capacity) {}

private:
    std::shared_ptr<const void> storage_;
    std::size_t storageBytes_;
    const float* floats_;
    const std::int16_t* pcm16_;
    std::size_t length_;
    std::size_t capacity_;
};

} // namespace kivo
