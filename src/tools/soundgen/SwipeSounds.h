#pragma once

#include "RenderedSample.h"

namespace kivo::soundgen {

// The eight gesture themes, each with left, right, up, down (SoundNames' gesture list).
void renderSwipeSounds(SampleList& out, Warnings& warnings);

} // namespace kivo::soundgen
