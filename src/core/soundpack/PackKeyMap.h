#pragma once

// Which cached sample a pack plays for each key: immutable once built, so the input thread
// reads it without a lock or an allocation (the names are owned here; lookups return views).

#include "core/model/KeyCodes.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kivo {

struct PackKeyMap {
    // Evdev codes 0 … 127: every code a pack key maps to (evdevCodeOfPackKey).
    static constexpr std::size_t kKeyCount = 128;

    std::array<std::string, kKeyCount> names; // empty: the pack has no sound of its own
    std::string defaultName;                  // the pack's default sound; may be empty

    // The key's sample, else the default, else empty (then the built-in profile plays).
    // Any key code; key::reserved (the special keys) has no sound of its own. Input thread; no
    // allocation.
    std::string_view nameFor(KeyCode keyCode) const {
        if (keyCode < kKeyCount) {
            const std::string& name = names[keyCode];
            if (!name.empty()) {
                return name;
            }
        }
        return defaultName;
    }
};

} // namespace kivo
