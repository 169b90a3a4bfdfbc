#pragma once

#include "core/ports/KeyValueStore.h"
#include "core/settings/AppQuietRules.h"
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

// The settings table as data that can be walked at run time: the settings window's bindings,
// the session bus and tools look settings up by property name or stored key instead of naming
// every accessor.

// One identifier per setting, in table order.
enum class SettingId : std::uint8_t {
#define KIVO_SETTING_ID(property, key, storage, type, fallback, field, scope, reset) property,
    KIVO_SETTINGS_TABLE(KIVO_SETTING_ID)
#undef KIVO_SETTING_ID
};

#define KIVO_SETTING_COUNT(property, key, storage, type, fallback, field, scope, reset) +1
inline constexpr std::size_t kSettingCount = 0 KIVO_SETTINGS_TABLE(KIVO_SETTING_COUNT);
#undef KIVO_SETTING_COUNT

// How a setting is persisted; the cases mirror the table's Storage column.
enum class SettingStorage : std::uint8_t {
    Bool,      // boolean
    Double,    // 64-bit float
    Integer,   // the raw integer of HapticPattern
    RawString, // an enumeration's raw-value string
    String,    // free text
    List,      // a list of texts, each an item the setting's own rule reads (AppQuietRules.h)
};

// A setting's value in its persisted encoding (see StoredValue): what the generic accessors of
// the settings store take and give.
using SettingValue = StoredValue;

struct SettingInfo {
    SettingId id;
    std::string_view property;
    std::string_view key;
    SettingStorage storage;
    bool inSnapshot;         // the table's Scope: Snapshot
    bool restoredByDefaults; // the table's Reset: Restored
};

// Every setting in table order; settingInfos()[caseIndex(id)] is the setting `id`.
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
// (the raw-value strings, or the haptic pattern's integers); empty for every other setting.
std::vector<SettingValue> settingChoices(SettingId id);

// The range a Double setting is documented to hold: a volume 0 … 1, the sound pack's Level
// −12 … 12 dB (the sliders produce nothing else). Values from outside are checked against it
// (SettingRules.h); an in-process assignment is carried as given and clamped where it is used.
struct SettingRange {
    double minimum;
    double maximum;
};
std::optional<SettingRange> documentedRange(SettingId id);
// Short human-readable text of a value for messages and log lines: true, 0.35, 2, "Wub",
// ["steam.desktop:everything"]. A text is quoted with its control characters, quotes and
// backslashes escaped ("a\nb"), and one longer than setting_limits::kQuotedBytes is cut there
// and marked with "…" and its length; a list shows its first three items and its length.
std::string describe(const SettingValue& value);
// `text` quoted as describe() quotes a string value, between `quote` characters.
std::string quotedText(std::string_view text, char quote = '"');

// ---- Encoding of one setting's C++ type ----------------------------------------------------

template <typename T>
inline constexpr bool kIsRawStringSetting = std::is_enum_v<T> && !std::is_same_v<T, HapticPattern>;

template <typename T> SettingValue encodeSetting(const T& value) {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, double> ||
                  std::is_same_v<T, std::string>) {
        return value;
    } else if constexpr (std::is_same_v<T, HapticPattern>) {
        return rawValue(value);
    } else if constexpr (std::is_same_v<T, AppQuietRules>) {
        return ruleTexts(value);
    } else {
        static_assert(kIsRawStringSetting<T>);
        return std::string(rawValue(value));
    }
}

// The value of type T that `value` encodes; no value for the wrong alternative, for an
// integer or string that names no case, or for a list that is no list of rules. A double
// setting also accepts an integer.
template <typename T> std::optional<T> decodeSetting(const SettingValue& value) {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, double> ||
                  std::is_same_v<T, std::string>) {
        return storedValueAs<T>(value);
    } else if constexpr (std::is_same_v<T, HapticPattern>) {
        const auto raw = storedValueAs<std::int64_t>(value);
        return raw ? hapticPatternFromRawValue(*raw) : std::nullopt;
    } else if constexpr (std::is_same_v<T, AppQuietRules>) {
        const auto* texts = std::get_if<StoredList>(&value);
        if (texts == nullptr) {
            return std::nullopt;
        }
        auto rules = parseAppQuietRules(*texts);
        return rules ? std::optional<T>(std::move(*rules)) : std::nullopt;
    } else {
        static_assert(kIsRawStringSetting<T>);
        const auto raw = storedValueAs<std::string>(value);
        return raw ? fromRawValue<T>(*raw) : std::nullopt;
    }
}

} // namespace kivo
