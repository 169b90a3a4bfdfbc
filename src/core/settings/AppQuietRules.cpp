#include "core/settings/AppQuietRules.h"

#include "core/settings/SettingInfo.h"

#include <algorithm>

namespace kivo {

namespace {

constexpr std::array<std::string_view, kAppQuietScopes.size()> kRawScopes = {
    "everything", "typing", "scroll", "mouse", "gestures"};
constexpr std::string_view kSuffix = ".desktop";
constexpr std::size_t kMaxIdBytes = 255;

std::string scopeList() {
    std::string list;
    for (std::size_t i = 0; i < kRawScopes.size(); ++i) {
        list += (i == 0                       ? ""
                 : i + 1 == kRawScopes.size() ? " or "
                                              : ", ") +
                std::string(kRawScopes[i]);
    }
    return list;
}

} // namespace

std::string_view rawValue(AppQuietScope scope) {
    return kRawScopes[static_cast<std::size_t>(scope)];
}

std::optional<AppQuietScope> appQuietScopeFromRaw(std::string_view raw) {
    for (std::size_t i = 0; i < kRawScopes.size(); ++i) {
        if (kRawScopes[i] == raw) {
            return kAppQuietScopes[i];
        }
    }
    return std::nullopt;
}

bool isDesktopFileId(std::string_view id) {
    if (id.size() <= kSuffix.size() || id.size() > kMaxIdBytes || !id.ends_with(kSuffix)) {
        return false;
    }
    return std::none_of(id.begin(), id.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F || c == '/' || c == ':' || c == ',';
    });
}

std::string ruleText(const AppQuietRule& rule) {
    return rule.desktopId + ":" + std::string(rawValue(rule.silences));
}

std::vector<std::string> ruleTexts(const AppQuietRules& rules) {
    std::vector<std::string> texts;
    texts.reserve(rules.size());
    for (const AppQuietRule& rule : rules) {
        texts.push_back(ruleText(rule));
    }
    return texts;
}

Result<AppQuietRule> parseAppQuietRule(std::string_view text) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) {
        return fail(quotedText(text) + " has no ':' between the desktop-file id and what it " +
                    "silences");
    }
    const std::string_view id = text.substr(0, colon);
    const std::string_view what = text.substr(colon + 1);
    if (!isDesktopFileId(id)) {
        return fail(quotedText(id) + " is no desktop-file id (the name of an application's " +
                    ".desktop file, such as \"firefox-esr.desktop\")");
    }
    const auto scope = appQuietScopeFromRaw(what);
    if (!scope) {
        return fail(quotedText(what) + " after " + quotedText(id) + " is none of " + scopeList());
    }
    return AppQuietRule{std::string(id), *scope};
}

Result<AppQuietRules> parseAppQuietRules(const std::vector<std::string>& texts) {
    if (texts.size() > kMaxAppQuietRules) {
        return fail(std::to_string(texts.size()) + " rules are more than the " +
                    std::to_string(kMaxAppQuietRules) + " it holds");
    }
    AppQuietRules rules;
    rules.reserve(texts.size());
    for (const std::string& text : texts) {
        Result<AppQuietRule> rule = parseAppQuietRule(text);
        if (!rule) {
            return fail(rule.error());
        }
        if (ruleFor(rules, rule->desktopId) != nullptr) {
            return fail(quotedText(rule->desktopId) + " has two rules; an application has one");
        }
        rules.push_back(std::move(*rule));
    }
    return rules;
}

const AppQuietRule* ruleFor(const AppQuietRules& rules, std::string_view desktopId) {
    const auto found = std::find_if(rules.begin(), rules.end(), [&](const AppQuietRule& rule) {
        return rule.desktopId == desktopId;
    });
    return found == rules.end() ? nullptr : &*found;
}

} // namespace kivo
