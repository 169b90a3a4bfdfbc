#pragma once

#include "core/model/FeedbackKinds.h"
#include "core/model/Placement.h"
#include "core/model/Voicing.h"

#include <string_view>

namespace kivo {

// What the feedback controllers need from the sample player. Callable from the input threads
// and the main thread; implementations serialise internally and never block for long.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Plays the buffer cached under `sampleName` in `category`. `volume` is the category volume
    // (applied at the category's submixer), `gain` the per-sound gain (applied at the voice);
    // both nominally 0 … 1 and clamped by the player. `placement` says where the sound sits
    // between the speakers; the player heeds it only while spatial sound is on. `voicing`
    // shapes the sound further (Voicing.h); the default leaves it as recorded.
    virtual void play(std::string_view sampleName, SoundCategory category, float volume, float gain,
                      Placement placement = {}, Voicing voicing = {}) = 0;
    // Starts (or restarts) the looping drag ambience with a fade-in to `volume`.
    virtual void startDragLoop(std::string_view sampleName, float volume,
                               Placement placement = {}) = 0;
    // Fades the drag ambience out; a no-op when it is not sounding.
    virtual void stopDragLoop() = 0;
};

} // namespace kivo
