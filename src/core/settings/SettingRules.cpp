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
    }
    return fail(quotedKey(info.key) + " cannot be set.");
}

} // namespace kivo
