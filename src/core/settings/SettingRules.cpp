#include "core/settings/SettingRules.h"

#include "core/settings/SettingLimits.h"

#include <cmath>
#include <variant>

namespace kivo {

namespace {

std::string_view typeWord(const SettingValue& value) {
    if (std::holds_alternative<bool>(value)) {
        return "a boolean";
    }
    if (std::holds_alternative<double>(value)) {
        return "a number";
    }
    if (std::holds_alternative<std::int64_t>(value)) {
        return "an integer";
    }
    if (std::holds_alternative<StoredList>(value)) {
        return "a list";
    }
    return "a string";
}

std::string listOf(const std::vector<SettingValue>& choices) {
    std::string text;
    for (const auto& choice : choices) {
        text += (text.empty() ? "" : ", ") + describe(choice);
    }
    return text;
}

Result<SettingValue> checkDouble(const SettingInfo& info, const SettingValue& value) {
    const auto range = documentedRange(info.id);
    const std::string takes = quotedKey(info.key) + " takes a number from " +
                              describe(range->minimum) + " to " + describe(range->maximum);
    const auto number = storedValueAs<double>(value);
    if (!number) {
        return fail(takes + ", not " + std::string(typeWord(value)) + ".");
    }
    if (!std::isfinite(*number)) {
        return fail(takes + ", not a non-finite value.");
    }
    if (*number < range->minimum || *number > range->maximum) {
        return fail(takes + "; " + describe(*number) + " is outside it.");
    }
    // -0 passes the range check and would read back as "-0".
    return SettingValue(*number == 0.0 ? 0.0 : *number);
}

Result<SettingValue> checkText(const SettingInfo& info, const SettingValue& value) {
    const auto* text = std::get_if<std::string>(&value);
    if (text == nullptr) {
        return fail(quotedKey(info.key) + " takes a string, not " + std::string(typeWord(value)) +
                    ".");
    }
    if (text->size() > setting_limits::kMaxTextBytes) {
        return fail(quotedKey(info.key) + " takes a string of at most " +
                    std::to_string(setting_limits::kMaxTextBytes) + " bytes; " + describe(value) +
                    " is longer.");
    }
    for (const char c : *text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return fail(quotedKey(info.key) + " takes a string without control characters; " +
                        describe(value) + " has one.");
        }
    }
    return value;
}

// What the items of a List setting of type T must be beyond plain text.
template <typename T>
Result<SettingValue> checkItems(const SettingInfo& info, const StoredList& items) {
    if constexpr (std::is_same_v<T, AppQuietRules>) {
        const Result<AppQuietRules> rules = parseAppQuietRules(items);
        if (!rules) {
            return fail(quotedKey(info.key) +
                        " takes rules \"<desktop-file id>:<what it silences>\"; " + rules.error() +
                        ".");
        }
        return SettingValue(ruleTexts(*rules));
    } else {
        return SettingValue(items);
    }
}

Result<SettingValue> checkList(const SettingInfo& info, const SettingValue& value) {
    const auto* items = std::get_if<StoredList>(&value);
    if (items == nullptr) {
        return fail(quotedKey(info.key) + " takes a list of texts, not " +
                    std::string(typeWord(value)) + ".");
    }
    if (items->size() > setting_limits::kMaxListItems) {
        return fail(quotedKey(info.key) + " takes at most " +
                    std::to_string(setting_limits::kMaxListItems) + " items; " +
                    std::to_string(items->size()) + " are too many.");
    }
    for (const std::string& item : *items) {
        if (Result<SettingValue> text = checkText(info, SettingValue(item)); !text) {
            return text;
        }
    }
    switch (info.id) {
#define KIVO_CHECK_ITEMS(property, key, storage, type, fallback, field, scope, reset)              \
    case SettingId::property:                                                                      \
        return checkItems<type>(info, *items);
        KIVO_SETTINGS_TABLE(KIVO_CHECK_ITEMS)
#undef KIVO_CHECK_ITEMS
    }
    return value;
}

} // namespace

std::string quotedKey(std::string_view key) {
    return quotedText(key, '\'');
}

std::optional<SettingId> settingForKey(std::string_view key) {
    if (key.size() > setting_limits::kMaxKeyBytes) {
        return std::nullopt;
    }
    return settingKeyed(key);
}

std::string unknownKeyRefusal(std::string_view key) {
    return "No setting has the key " + quotedKey(key) + ".";
}

Result<SettingValue> checkSettingValue(SettingId id, const SettingValue& value) {
    const SettingInfo& info = settingInfo(id);
    switch (info.storage) {
    case SettingStorage::Bool:
        if (!std::holds_alternative<bool>(value)) {
            return fail(quotedKey(info.key) + " takes a boolean (true or false), not " +
                        std::string(typeWord(value)) + ".");
        }
        return value;
    case SettingStorage::Double:
        return checkDouble(info, value);
    case SettingStorage::Integer:
    case SettingStorage::RawString: {
        const auto choices = settingChoices(id);
        for (const auto& choice : choices) {
            if (choice == value) {
                return value;
            }
        }
        return fail(quotedKey(info.key) + " takes one of " + listOf(choices) + "; " +
                    describe(value) + " is none of them.");
    }
    case SettingStorage::String:
        return checkText(info, value);
    case SettingStorage::List:
        return checkList(info, value);
    }
    return fail(quotedKey(info.key) + " cannot be set.");
}

} // namespace kivo
