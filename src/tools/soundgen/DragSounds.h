#pragma once

#include "RenderedSample.h"

namespace kivo::soundgen {

// drag_start, drag_drop, drag_loop.
void renderDragSounds(SampleList& out, Warnings& warnings);

} // namespace kivo::soundgen
