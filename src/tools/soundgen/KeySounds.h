#pragma once

#include "RenderedSample.h"

namespace kivo::soundgen {

// Both keyboard profiles, each in declaration order: key 1-5, space 1-2, enter 1-2, back 1-2.
void renderKeySounds(SampleList& out, Warnings& warnings);

} // namespace kivo::soundgen
