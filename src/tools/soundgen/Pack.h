#pragma once

#include "RenderedSample.h"

namespace kivo::soundgen {

// Every sample of the launch list, in launch-list order, then the key-release takes of the
// built-in profiles (ReleaseNames.h). `warnings` collects recipes whose generate-and-test found
// no take inside its rules, and any name that does not match the list.
SampleList renderPack(Warnings& warnings);

} // namespace kivo::soundgen
