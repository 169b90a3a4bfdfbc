#pragma once

#include "core/settings/Choices.h"
#include "core/settings/SettingsTable.h"

#include <type_traits>

namespace kivo {

// The plain value of the sound and haptic settings the input and audio threads read: the
// table's Snapshot rows, in table order. Fixed size, trivially copyable: copying it is a handful
// of machine words and never allocates, so the input threads can take it under the snapshot
// lock on every event. Nothing is validated or clamped here: a volume of 1.7 is carried as 1.7
// (the sample player clamps at use). Members start at the registered defaults.
struct SoundSettings {
#define KIVO_SOUND_SETTINGS_FIELD(property, key, storage, type, fallback, field, scope, reset)     \
    KIVO_IF_IN_SNAPSHOT(scope, type field = fallback;)
    KIVO_SETTINGS_TABLE(KIVO_SOUND_SETTINGS_FIELD)
#undef KIVO_SOUND_SETTINGS_FIELD

    friend bool operator==(const SoundSettings&, const SoundSettings&) = default;
};

static_assert(std::is_trivially_copyable_v<SoundSettings>);
static_assert(sizeof(SoundSettings) <= 128, "SoundSettings must stay a small fixed-size record");

} // namespace kivo
