#pragma once

// Which cached samples a pack plays for each key, on press and on release: immutable once
// built, so the input thread reads it without a lock or an allocation (the names are owned
// here; lookups return views).
//
// Threads: built on the loader's thread (PackFolder.h, loadPackSounds), published through
// TypingPackSelection, then only read — by the input thread on every key press and release.
//
// What plays:
// - press: one of the key's press takes, else one of the default's, else nothing (then the
//   built-in profile plays);
// - release: one of the key's release takes, else one of the default's release takes, else
//   nothing — a release never falls back to a press sound or to the built-in profile;
// - a key with several takes picks one uniformly per press with the caller's Random (one draw);
//   a key with one take draws nothing, so packs of single takes render as before.

#include "core/model/KeyCodes.h"
#include "core/soundpack/PackModel.h"
#include "core/util/Random.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kivo {

struct PackKeyMap {
    // Evdev codes 0 … 127: every code a pack key maps to (PackKeyCodes.h).
    static constexpr std::size_t kKeyCount = 128;

    // Sample names, one picked per press (or release); empty: no sound of its own.
    using Takes = std::vector<std::string>;

    std::array<Takes, kKeyCount> press;
    std::array<Takes, kKeyCount> release;
    Takes defaultPress;   // the pack's default (or the sound chosen for it); may be empty
    Takes defaultRelease; // may be empty: then only keys with release takes of their own sound
    PackOptions options;  // as the pack states them; playback applies them
    // Linear gain on every sound of the pack: its level (PackLevel.h), which brings its presses
    // to the built-in profiles' loudness.
    float gain = 1.0F;

    // The sound of a press of `keyCode` (any code; key::reserved, which stands for the special
    // keys, has no sound of its own), or empty. Input thread; no allocation.
    std::string_view pressFor(KeyCode keyCode, Random& random) const {
        return pick(keyCode < kKeyCount && !press[keyCode].empty() ? press[keyCode] : defaultPress,
                    random);
    }
    // The sound of a release of `keyCode`, or empty (no release sound). Input thread; no
    // allocation.
    std::string_view releaseFor(KeyCode keyCode, Random& random) const {
        return pick(keyCode < kKeyCount && !release[keyCode].empty() ? release[keyCode]
                                                                     : defaultRelease,
                    random);
    }
    // The first press take (what a press plays when every key has one take): tests and tools.
    std::string_view nameFor(KeyCode keyCode) const {
        const Takes& takes =
            keyCode < kKeyCount && !press[keyCode].empty() ? press[keyCode] : defaultPress;
        return takes.empty() ? std::string_view() : std::string_view(takes.front());
    }
    // Whether any key, or the default, has a release sound.
    bool hasReleaseSounds() const {
        if (!defaultRelease.empty()) {
            return true;
        }
        for (const Takes& takes : release) {
            if (!takes.empty()) {
                return true;
            }
        }
        return false;
    }

private:
    static std::string_view pick(const Takes& takes, Random& random) {
        if (takes.empty()) {
            return {};
        }
        if (takes.size() == 1) {
            return takes.front();
        }
        return takes[static_cast<std::size_t>(
            random.uniformInt(0, static_cast<int>(takes.size()) - 1))];
    }
};

} // namespace kivo
