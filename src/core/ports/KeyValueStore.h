#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace kivo {

// One value as the settings store persists it: a boolean, a 64-bit float, an integer or a
// string (an enumeration's raw value).
using StoredValue = std::variant<bool, double, std::int64_t, std::string>;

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
// read: the persistent domain, and below it an in-memory registration layer that answers for
// keys the persistent domain does not hold and is never written anywhere.
//
// Threads: main thread only, like the settings store that owns it.
class KeyValueStore {
public:
    // What a read found. `unreadable` means the persistent domain holds something under the key
    // that is not a value of the requested type (wrong type, garbage text); the caller picks a
    // fallback and the stored text stays as it is.
    enum class Lookup : std::uint8_t { found, absent, unreadable };

    template <typename T> struct Read {
        Lookup lookup = Lookup::absent;
        T value{}; // meaningful only when lookup == found
    };

    // Outcome of a write. Either way the value is held in memory and answers later reads for
    // the rest of the process; `saved` says whether it also reached persistent storage, and
    // `problem` describes why not (for the log).
    struct WriteOutcome {
        bool saved = true;
        std::string problem;
    };

    virtual ~KeyValueStore() = default;

    // Why the persistent domain as a whole could not be read (a settings file holding binary
    // data or no settings at all), for one log line; nothing when it reads, or does not exist.
    // Reads then find nothing in it and answer from the registration layer.
    [[nodiscard]] virtual std::optional<std::string> unreadableReason() const {
        return std::nullopt;
    }

    // Adds values to the registration layer (a later registration of a key replaces the earlier
    // one). Nothing registered is ever persisted; every launch registers again.
    virtual void
    registerDefaults(std::span<const std::pair<std::string_view, StoredValue>> defaults) = 0;

    // Reads the persistent value, else the registered one, else reports `absent`. A double read
    // accepts an integer; an integer read accepts nothing but an integer.
    [[nodiscard]] virtual Read<bool> readBool(std::string_view key) const = 0;
    [[nodiscard]] virtual Read<double> readDouble(std::string_view key) const = 0;
    [[nodiscard]] virtual Read<std::int64_t> readInteger(std::string_view key) const = 0;
    [[nodiscard]] virtual Read<std::string> readString(std::string_view key) const = 0;

    // Write into the persistent domain, replacing whatever the key held.
    virtual WriteOutcome setBool(std::string_view key, bool value) = 0;
    virtual WriteOutcome setDouble(std::string_view key, double value) = 0;
    virtual WriteOutcome setInteger(std::string_view key, std::int64_t value) = 0;
    virtual WriteOutcome setString(std::string_view key, std::string_view value) = 0;
};

} // namespace kivo
