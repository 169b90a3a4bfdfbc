#pragma once

#include "RenderedSample.h"
#include "Strike.h"
#include "core/settings/Choices.h"

namespace kivo::soundgen {

// The ten scroll detent voices, in declaration order (Wub .. Mut).
void renderScrollVoices(SampleList& out, Warnings& warnings);

// The unlevelled recipe of one voice, for sounds built on it (the drag lift and landing).
OneShot voiceRecipe(Voice voice);

} // namespace kivo::soundgen
