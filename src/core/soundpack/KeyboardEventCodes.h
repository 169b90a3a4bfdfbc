#pragma once

// Key names of the KeyboardEvent.code kind ("KeyA", "Digit1", "Space", "ShiftLeft", "ArrowUp",
// "NumpadEnter") → the evdev codes the typing controller speaks (KeyCodes.h), with one table;
// and the mouse button names of the packs that use them ("MouseLeft") → BTN_* codes.

#include "core/model/KeyCodes.h"

#include <optional>
#include <string_view>

namespace kivo {

// The evdev code of a key or mouse button name, or none for a name no key here has ("F24",
// "MediaPlayPause", a misspelling). Names are matched exactly, as the standard spells them.
std::optional<KeyCode> evdevCodeOfKeyboardEventCode(std::string_view name);

} // namespace kivo
