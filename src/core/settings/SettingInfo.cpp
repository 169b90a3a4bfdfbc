#include "core/settings/SettingInfo.h"

#include "core/settings/SettingLimits.h"

#include <array>
#include <charconv>
#include <variant>

namespace kivo {
namespace {

// The Scope and Reset columns as flags.
#define KIVO_FLAG_Snapshot true
#define KIVO_FLAG_Store false
#define KIVO_FLAG_Restored true
#define KIVO_FLAG_Kept false

constexpr std::array<SettingInfo, kSettingCount> kInfos = {{
#define KIVO_SETTING_INFO(property, key, storage, type, fallback, field, scope, reset)             \
    {SettingId::property,     #property,         key,                                              \
     SettingStorage::storage, KIVO_FLAG_##scope, KIVO_FLAG_##reset},
    KIVO_SETTINGS_TABLE(KIVO_SETTING_INFO)
#undef KIVO_SETTING_INFO
}};

// How many bytes of `text` a quotation shows: all of it up to the limit, else the limit moved
// back to the start of a UTF-8 sequence so no character is cut in half.
std::size_t quotedLength(std::string_view text) {
    if (text.size() <= setting_limits::kQuotedBytes) {
        return text.size();
    }
    std::size_t length = setting_limits::kQuotedBytes;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
        --length;
    }
    return length;
}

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
#define KIVO_SETTING_CHOICES(property, key, storage, type, fallback, field, scope, reset)          \
    case SettingId::property:                                                                      \
        return choicesOf<type>();
        KIVO_SETTINGS_TABLE(KIVO_SETTING_CHOICES)
#undef KIVO_SETTING_CHOICES
    }
    return {};
}

std::optional<SettingRange> documentedRange(SettingId id) {
    if (id == SettingId::typingPackLevel) {
        return SettingRange{-setting_limits::kMaxPackLevelDb, setting_limits::kMaxPackLevelDb};
    }
    if (settingInfo(id).storage == SettingStorage::Double) {
        return SettingRange{0.0, 1.0};
    }
    return std::nullopt;
}

SettingValue registeredDefault(SettingId id) {
    switch (id) {
#define KIVO_SETTING_DEFAULT(property, key, storage, type, fallback, field, scope, reset)          \
    case SettingId::property:                                                                      \
        return encodeSetting<type>(type(fallback));
        KIVO_SETTINGS_TABLE(KIVO_SETTING_DEFAULT)
#undef KIVO_SETTING_DEFAULT
    }
    return {};
}

std::string quotedText(std::string_view text, char quote) {
    const std::size_t shown = quotedLength(text);
    std::string out(1, quote);
    for (std::size_t i = 0; i < shown; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '"':
        case '\'':
            if (static_cast<char>(c) == quote) {
                out += '\\';
            }
            out += static_cast<char>(c);
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                static constexpr char kHex[] = "0123456789abcdef";
                out += "\\x";
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += quote;
    if (shown < text.size()) {
        out += "… (" + std::to_string(text.size()) + " bytes)";
    }
    return out;
}

std::string describe(const SettingValue& value) {
    struct Describer {
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(double d) const {
            if (d == 0.0) {
                d = 0.0; // -0 reads as 0
            }
            std::array<char, 32> text{};
            auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), d);
            return error == std::errc() ? std::string(text.data(), end) : std::string("?");
        }
        std::string operator()(std::int64_t i) const { return std::to_string(i); }
        std::string operator()(const std::string& s) const { return quotedText(s); }
        std::string operator()(const StoredList& list) const {
            constexpr std::size_t kShownItems = 3;
            std::string text = "[";
            for (std::size_t i = 0; i < list.size() && i < kShownItems; ++i) {
                text += (i == 0 ? "" : ", ") + quotedText(list[i]);
            }
            if (list.size() > kShownItems) {
                text += ", … (" + std::to_string(list.size()) + " items)";
            }
            return text + "]";
        }
    };
    return std::visit(Describer{}, value);
}

} // namespace kivo
