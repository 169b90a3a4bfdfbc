#pragma once

// Where preloaded samples go: the sample player's buffer cache, behind the player's own lock.
// Both calls take that lock only for the lookup or the insert.

#include "core/audio/library/PcmBuffer.h"

#include <string_view>

namespace kivo {

class SampleCache {
public:
    virtual ~SampleCache() = default;
    virtual bool contains(std::string_view sampleName) = 0;
    // Stores `buffer` (in the canonical format) under the name, replacing any entry.
    virtual void store(std::string_view sampleName, PcmBuffer buffer) = 0;
};

} // namespace kivo
