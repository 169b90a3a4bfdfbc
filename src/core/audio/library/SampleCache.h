#pragma once

// Where decoded samples go: the sample player's buffer cache, behind the player's own lock.
// Every call takes that lock only for the lookup, the insert or the removal; decoding and
// conversion happen before, without it.
//
// Threads: any thread but the render thread and the input threads (a store or a removal may
// free buffers that are no longer reachable, which may return memory to the system).
// Ownership: the cache keeps what it is given. A buffer replaced or removed is not freed at
// once: it is retired and freed once the render thread can no longer reach it (see
// SamplePlayer, "Buffer lifetime").

#include "core/audio/engine/AudioBuffer.h"
#include "core/audio/library/PcmBuffer.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kivo {

using NamedBuffers = std::vector<std::pair<std::string, std::shared_ptr<const AudioBuffer>>>;

class SampleCache {
public:
    virtual ~SampleCache() = default;
    virtual bool contains(std::string_view sampleName) = 0;
    // Stores `buffer` (in the canonical format) under the name, replacing any entry.
    virtual void store(std::string_view sampleName, PcmBuffer buffer) = 0;
    // Stores every buffer (48 kHz mono, views allowed) under its name, replacing entries of the
    // same names, in one hold of the lock.
    virtual void storeAll(NamedBuffers buffers) = 0;
    // Removes every entry whose name begins with `prefix` (a pack's names, "pack/ID/N/").
    virtual void removeAll(std::string_view prefix) = 0;
};

// The samples of a canonical (48 kHz mono) PcmBuffer as an engine buffer: its frames, with its
// capacity, in the smallest storage that keeps them exactly (AudioBuffer::createSmallest: a
// 16-bit file's samples in half the memory). Float samples are moved, not copied.
std::shared_ptr<const AudioBuffer> toAudioBuffer(PcmBuffer buffer);

} // namespace kivo
