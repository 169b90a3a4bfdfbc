#pragma once

#include "RenderedSample.h"

namespace kivo::soundgen {

// Both keyboard profiles, each in declaration order: key 1-5, space 1-2, enter 1-2, back 1-2,
// into `out`; each take's release, in the same order, into `releases` (ReleaseNames.h).
void renderKeySounds(SampleList& out, SampleList& releases, Warnings& warnings);

} // namespace kivo::soundgen
