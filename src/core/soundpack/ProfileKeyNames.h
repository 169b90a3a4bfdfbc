#pragma once

// The key names of profile.yaml packs ("a", "1", "space", "backspace", "left shift", "shift")
// → the evdev codes the typing controller speaks (KeyCodes.h), with one table. Names are the
// lower-case names keyboard libraries give keys: matched without regard to case, spaces or
// underscores ("Left_Shift" is "left shift"). A name that stands for both keys of a pair
// ("shift", "ctrl") gives both codes.

#include "core/model/KeyCodes.h"

#include <string_view>
#include <vector>

namespace kivo {

// Every evdev code `name` stands for; empty for a name no key here has.
std::vector<KeyCode> evdevCodesOfProfileKeyName(std::string_view name);

} // namespace kivo
