#pragma once

#include "core/settings/SoundSettings.h"

#include <mutex>

namespace kivo {

// The holder of the current SoundSettings, read on every input event. Its owner (the tray
// application's delegate, a replay run) hands it to the settings store that writes it and to
// the controllers that read it.
//
// Threads: `replace` only from the main thread (the settings store); `read` from any thread.
// The lock is held only for the copy of the fixed-size record — never while calling anything —
// and is never held together with another lock, so a reader sees either the whole old value or
// the whole new one. Readers act on their copy only.
class SettingsSnapshot {
public:
    SettingsSnapshot() = default;
    explicit SettingsSnapshot(const SoundSettings& initial) : value_(initial) {}
    SettingsSnapshot(const SettingsSnapshot&) = delete;
    SettingsSnapshot& operator=(const SettingsSnapshot&) = delete;

    SoundSettings read() const {
        std::lock_guard guard(lock_);
        return value_;
    }

    void replace(const SoundSettings& value) {
        std::lock_guard guard(lock_);
        value_ = value;
    }

private:
    mutable std::mutex lock_;
    SoundSettings value_;
};

} // namespace kivo
