#pragma once

#include "core/util/Result.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace kivo {

// A list of texts as the settings store persists it (the rules of `quietApps`).
using StoredList = std::vector<std::string>;

// One value as the settings store persists it: a boolean, a 64-bit float, an integer, a
// string (an enumeration's raw value) or a list of strings.
using StoredValue = std::variant<bool, double, std::int64_t, std::string, StoredList>;

// The value as T when `value` holds a T; a double also takes an integer. No value otherwise.
// The conversions every store applies to its registration layer.
template <typename T> std::optional<T> storedValueAs(const StoredValue& value) {
    if (const T* exact = std::get_if<T>(&value)) {
        return *exact;
    }
    if constexpr (std::is_same_v<T, double>) {
        if (const std::int64_t* integer = std::get_if<std::int64_t>(&value)) {
            return static_cast<double>(*integer);
        }
    }
    return std::nullopt;
}

// The persistent key-value store behind the settings (the user defaults). Two layers answer a
// read: the store's state — what persistent storage held when the store was made, and every value
// put since — and below it an in-memory registration layer that answers for keys the state does
// not hold and is never written anywhere.
//
// A save writes the whole state, not only what changed: persistent storage that lost keys
// meanwhile (the settings file deleted while Kivo runs) gets all of them back at the next save.
//
// Threads: main thread only, like the settings store that owns it.
class KeyValueStore {
public:
    // What a read found. `unreadable` means the state holds something under the key
    // that is not a value of the requested type (wrong type, garbage text); the caller picks a
    // fallback and the stored text stays as it is.
    enum class Lookup : std::uint8_t { found, absent, unreadable };

    template <typename T> struct Read {
        Lookup lookup = Lookup::absent;
        T value{}; // meaningful only when lookup == found
    };

    virtual ~KeyValueStore() = default;

    // Why persistent storage as a whole could not be read (a settings file holding binary
    // data or no settings at all), for one log line; nothing when it reads, or does not exist.
    // Reads then find nothing in it and answer from the registration layer.
    [[nodiscard]] virtual std::optional<std::string> unreadableReason() const {
        return std::nullopt;
    }

    // Adds values to the registration layer (a later registration of a key replaces the earlier
    // one). Nothing registered is ever persisted; every launch registers again.
    virtual void
    registerDefaults(std::span<const std::pair<std::string_view, StoredValue>> defaults) = 0;

    // Reads the state's value, else the registered one, else reports `absent`. A double read
    // accepts an integer; an integer read accepts nothing but an integer.
    [[nodiscard]] virtual Read<bool> readBool(std::string_view key) const = 0;
    [[nodiscard]] virtual Read<double> readDouble(std::string_view key) const = 0;
    [[nodiscard]] virtual Read<std::int64_t> readInteger(std::string_view key) const = 0;
    [[nodiscard]] virtual Read<std::string> readString(std::string_view key) const = 0;
    // A list reads as a list; an empty text as the empty list (how an empty list is stored).
    [[nodiscard]] virtual Read<StoredList> readList(std::string_view key) const = 0;

    // Puts `value` under `key` into the state, replacing whatever the key held; later reads
    // answer it. Nothing reaches persistent storage until the next save.
    virtual void put(std::string_view key, const StoredValue& value) = 0;
    // Writes the whole state to persistent storage, or says why it could not ("… cannot be
    // written"). Either way the values are held in memory and answer later reads for the rest of
    // the process.
    virtual Result<void> save() = 0;

    // put, then save.
    Result<void> set(std::string_view key, const StoredValue& value) {
        put(key, value);
        return save();
    }
};

} // namespace kivo
