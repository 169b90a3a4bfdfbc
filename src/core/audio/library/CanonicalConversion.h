#pragma once

// Conversion of a decoded buffer to the player's format: channels averaged into mono (our own
// downmix), then resampled with libsamplerate. Callable from any thread; logs only a failed
// conversion.

#include "core/audio/library/PcmBuffer.h"
#include "core/ports/LogSink.h"

#include <optional>

namespace kivo {

// `buffer` itself when it is already in `target`. Otherwise a new buffer of capacity
// trunc(target rate / source rate × source frames) + 64, holding the frames the resampler
// produced. None when no conversion exists between the two formats (a rate that is not
// positive, a channel layout other than "any → mono" or "same count"), when the capacity would
// not fit an unsigned 32-bit count, or when the resampler reports an error; only the last logs
// ("Sample convert failed: " + the resampler's description).
std::optional<PcmBuffer> convertToCanonical(PcmBuffer buffer, AudioFormat target, LogSink& log);

// True when convertToCanonical knows a way from `from` to `to` (both rates finite and positive;
// any channels into mono, or the same count).
bool conversionExists(AudioFormat from, AudioFormat to);

} // namespace kivo
