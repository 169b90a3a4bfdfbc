#pragma once

// A take check against the press targets of a typing family (KeyTargets.h): how far a take's
// measures lie outside the ranges, so the variant search keeps the seeds that land inside.

#include "KeyTargets.h"
#include "VariantPicker.h"

namespace kivo::soundgen {

// `needTransients`: whether this take must show the family's second event (some takes of a
// family may have it buried). `maxBelow500` overrides the family's low-share bound (space).
// Misses are in rough units of "just audible": 1 kHz, 10 % share, 1 ms, 3 dB, one transient.
TakeCheck pressWithin(const PressTargets& targets, bool needTransients, double maxBelow500);

// A take check against what a listener hears (KeyTargets.h): every take, not only the family's
// median, inside the ranges. Misses in rough units of "just audible": 0.05 of tonal5, 0.01 of
// flux, 3 dB of noise-to-tone ratio, 2 dB of flatness, 0.2 of MFCC-2 spread.
TakeCheck heardWithin(const HeardTargets& targets);

// A release take against kRelease, set beside its press take (same key): its level re the
// press, its centroid (also under the press's), its attack (also no faster than the press's),
// its first decay and its events. Misses in the units of pressWithin.
TakeCheck releaseWithin(const std::vector<float>& press);

// The same for a mouse file: tonal5 over 2-20 ms and click flatness (kClickTonal5,
// kClickFlatnessDb).
TakeCheck clickHeardWithin();

} // namespace kivo::soundgen
