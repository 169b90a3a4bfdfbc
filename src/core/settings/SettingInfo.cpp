#include "core/settings/SettingInfo.h"

#include <array>
#include <charconv>
#include <variant>

namespace kivo {
namespace {

constexpr std::array<SettingInfo, kSettingCount> kInfos = {{
#define KIVO_SETTING_INFO(property, key, storage, type, fallback, field)                           \
    {SettingId::property, #property, key, SettingStorage::storage},
    KIVO_SETTINGS_TABLE(KIVO_SETTING_INFO)
#undef KIVO_SETTING_INFO
}};

} // namespace

std::span<const SettingInfo> settingInfos() {
    return kInfos;
}

const SettingInfo& settingInfo(SettingId id) {
    return kInfos[caseIndex(id)];
}

std::optional<SettingId> settingNamed(std::string_view property) {
    for (const SettingInfo& info : kInfos) {
        if (info.property == property) {
            return info.id;
        }
    }
    return std::nullopt;
}

std::optional<SettingId> settingKeyed(std::string_view key) {
    for (const SettingInfo& info : kInfos) {
        if (info.key == key) {
            return info.id;
        }
    }
    return std::nullopt;
}

namespace {

template <typename T> std::vector<SettingValue> choicesOf() {
    std::vector<SettingValue> choices;
    if constexpr (std::is_enum_v<T>) {
        for (T value : allCases<T>()) {
            choices.push_back(encodeSetting<T>(value));
        }
    }
    return choices;
}

} // namespace

std::vector<SettingValue> settingChoices(SettingId id) {
    switch (id) {
#define KIVO_SETTING_CHOICES(property, key, storage, type, fallback, field)                        \
    case SettingId::property:                                                                      \
        return choicesOf<type>();
        KIVO_SETTINGS_TABLE(KIVO_SETTING_CHOICES)
#undef KIVO_SETTING_CHOICES
    }
    return {};
}

std::optional<SettingRange> documentedRange(SettingId id) {
    if (settingInfo(id).storage == SettingStorage::Double) {
        return SettingRange{0.0, 1.0};
    }
    return std::nullopt;
}

SettingValue registeredDefault(SettingId id) {
    switch (id) {
#define KIVO_SETTING_DEFAULT(property, key, storage, type, fallback, field)                        \
    case SettingId::property:                                                                      \
        return encodeSetting<type>(fallback);
        KIVO_SETTINGS_TABLE(KIVO_SETTING_DEFAULT)
#undef KIVO_SETTING_DEFAULT
    }
    return {};
}

std::string describe(const SettingValue& value) {
    struct Describer {
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(double d) const {
            std::array<char, 32> text{};
            auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), d);
            return error == std::errc() ? std::string(text.data(), end) : std::string("?");
        }
        std::string operator()(std::int64_t i) const { return std::to_string(i); }
        std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
    };
    return std::visit(Describer{}, value);
}

} // namespace kivo
