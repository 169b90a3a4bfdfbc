#pragma once

// Which cached sample a pack plays for each key: immutable once built, so the input thread
// reads it without a lock or an allocation (the names are owned here; lookups return views).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kivo {

struct PackKeyMap {
    static constexpr std::size_t kKeyCount = 128; // controller key codes 0 … 127

    std::array<std::string, kKeyCount> names; // empty: the pack has no sound of its own
    std::string defaultName;                  // the pack's default sound; may be empty

    // The key's sample, else the default, else empty (then the built-in profile plays).
    // Any key code, negative ones (the special keys) included. Input thread; no allocation.
    std::string_view nameFor(std::int64_t keyCode) const {
        if (keyCode >= 0 && keyCode < static_cast<std::int64_t>(kKeyCount)) {
            const std::string& name = names[static_cast<std::size_t>(keyCode)];
            if (!name.empty()) {
                return name;
            }
        }
        return defaultName;
    }
};

} // namespace kivo
