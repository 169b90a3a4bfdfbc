#pragma once

#include "RenderedSample.h"

namespace kivo::soundgen {

// The eight mouse themes, each: click 1, click 2, double-click, right-click.
void renderMouseClicks(SampleList& out, Warnings& warnings);

} // namespace kivo::soundgen
