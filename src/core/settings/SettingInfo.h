#pragma once

#include "core/ports/KeyValueStore.h"
#include "core/settings/Choices.h"
#include "core/settings/SettingsTable.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kivo {

// The settings table as data that can be walked at run time: the settings window's bindings
// and tools look settings up by property name instead of naming 25 accessors.

// One identifier per setting, in table order.
enum class SettingId : std::uint8_t {
#define KIVO_SETTING_ID(property, key, storage, type, fallback, field) property,
    KIVO_SETTINGS_TABLE(KIVO_SETTING_ID)
#undef KIVO_SETTING_ID
};

#define KIVO_SETTING_COUNT(property, key, storage, type, fallback, field) +1
inline constexpr std::size_t kSettingCount = 0 KIVO_SETTINGS_TABLE(KIVO_SETTING_COUNT);
#undef KIVO_SETTING_COUNT
static_assert(kSettingCount == 25);

// How a setting is persisted; the cases mirror the table's Storage column.
enum class SettingStorage : std::uint8_t {
    Bool,      // boolean
    Double,    // 64-bit float
    Integer,   // the raw integer of HapticPattern
    RawString, // an enumeration's raw-value string
};

// A setting's value in its persisted encoding (see StoredValue): what the generic accessors of
// the settings store take and give.
using SettingValue = StoredValue;

struct SettingInfo {
    SettingId id;
    std::string_view property;
    std::string_view key;
    SettingStorage storage;
};

// All 25 in table order; settingInfos()[caseIndex(id)] is the setting `id`.
std::span<const SettingInfo> settingInfos();
const SettingInfo& settingInfo(SettingId id);
// Exact, case-sensitive property name ("volume", "scrollHaptics"); no value for any other text.
std::optional<SettingId> settingNamed(std::string_view property);
// Exact, case-sensitive stored key ("hapticsMasterEnabled" is hapticsEnabled); no value for any
// other text.
std::optional<SettingId> settingKeyed(std::string_view key);
// The registered default in its persisted encoding (true, 0.35, integer 0, "Wub", ...).
SettingValue registeredDefault(SettingId id);
// Every value an enumeration setting can take, in declaration order, in its persisted encoding
// (the raw-value strings, or the haptic pattern's integers); empty for Bool and Double settings.
std::vector<SettingValue> settingChoices(SettingId id);

// The range a Double setting is documented to hold: every one of them is a volume, 0 … 1 (the
// sliders produce nothing else). The store itself keeps whatever it is given; callers that
// take values from outside (the session-bus control) refuse the rest.
struct SettingRange {
    double minimum;
    double maximum;
};
std::optional<SettingRange> documentedRange(SettingId id);
// Short human-readable text of a value for log lines: true, 0.35, 2, "Wub".
std::string describe(const SettingValue& value);

// ---- Encoding of one setting's C++ type ----------------------------------------------------

template <typename T>
inline constexpr bool kIsRawStringSetting = std::is_enum_v<T> && !std::is_same_v<T, HapticPattern>;

template <typename T> SettingValue encodeSetting(T value) {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, double>) {
        return value;
    } else if constexpr (std::is_same_v<T, HapticPattern>) {
        return rawValue(value);
    } else {
        static_assert(kIsRawStringSetting<T>);
        return std::string(rawValue(value));
    }
}

// The value of type T that `value` encodes; no value for the wrong alternative or for an
// integer or string that names no case. A double setting also accepts an integer.
template <typename T> std::optional<T> decodeSetting(const SettingValue& value) {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, double>) {
        return storedValueAs<T>(value);
    } else if constexpr (std::is_same_v<T, HapticPattern>) {
        const auto raw = storedValueAs<std::int64_t>(value);
        return raw ? hapticPatternFromRawValue(*raw) : std::nullopt;
    } else {
        static_assert(kIsRawStringSetting<T>);
        const auto raw = storedValueAs<std::string>(value);
        return raw ? fromRawValue<T>(*raw) : std::nullopt;
    }
}

} // namespace kivo
