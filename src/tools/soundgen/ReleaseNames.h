#pragma once

// The built-in profiles' key-release takes sit beside their presses in resources/Sounds: each
// press file's name with "_release" appended (key_modern_3 -> key_modern_3_release), one release
// per press take, the same key coming back up. They are not in the launch sample list; playback
// picks the release of the take it played.

#include <string>
#include <string_view>

namespace kivo::soundgen {

inline constexpr std::string_view kReleaseSuffix = "_release";

inline std::string releaseSampleName(std::string_view pressName) {
    return std::string(pressName) + std::string(kReleaseSuffix);
}

} // namespace kivo::soundgen
