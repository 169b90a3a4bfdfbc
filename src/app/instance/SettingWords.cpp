#include "app/instance/SettingWords.h"

#include "app/ShownChoices.h"
#include "core/settings/SettingRules.h"

#include <QString>
#include <QStringList>
#include <array>
#include <charconv>
#include <cmath>
#include <variant>
#include <vector>

namespace kivo {

namespace {

QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool sameWords(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The shown names of a choice setting, for an error: "Deep, Sharp, … or Minimal".
std::string choiceList(const std::vector<ShownChoice>& choices) {
    std::string text;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (i > 0) {
            text += i + 1 == choices.size() ? " or " : ", ";
        }
        text += choices[i].shown.toStdString();
    }
    return text;
}

Result<SettingValue> refused(std::string_view key, const std::string& takes,
                             std::string_view words) {
    return fail(quotedKey(key) + " takes " + takes + ", not " + quotedText(words, '\''));
}

Result<SettingValue> parseChoice(const SettingInfo& info, std::string_view words) {
    const std::vector<ShownChoice> choices = shownChoices(info.id);
    // The raw value as it is first, so a stored name always means itself.
    for (const ShownChoice& choice : choices) {
        if (choice.raw == SettingValue(std::string(words)) ||
            (info.storage == SettingStorage::Integer && plainValue(choice.raw) == words)) {
            return choice.raw;
        }
    }
    const QString typed = qs(words).trimmed();
    std::optional<SettingValue> found;
    for (const ShownChoice& choice : choices) {
        if (sameWords(typed, choice.shown) || sameWords(typed, choice.english) ||
            sameWords(typed, qs(plainValue(choice.raw)))) {
            if (found && *found != choice.raw) {
                found.reset(); // two choices answer to these words: name one of them exactly
                break;
            }
            found = choice.raw;
        }
    }
    if (found) {
        return *found;
    }
    std::string takes = choiceList(choices);
    if (info.storage == SettingStorage::Integer) {
        std::string numbers;
        for (const ShownChoice& choice : choices) {
            numbers += (numbers.empty() ? "" : ", ") + plainValue(choice.raw);
        }
        takes += " (or " + numbers + ")";
    }
    return refused(info.key, takes, words);
}

} // namespace

Result<SettingValue> parseSettingWords(SettingId id, std::string_view words) {
    const SettingInfo& info = settingInfo(id);
    switch (info.storage) {
    case SettingStorage::Bool: {
        const QString typed = qs(words).trimmed();
        for (const char* yes : {"true", "on", "yes", "1"}) {
            if (sameWords(typed, QString::fromLatin1(yes))) {
                return SettingValue(true);
            }
        }
        for (const char* no : {"false", "off", "no", "0"}) {
            if (sameWords(typed, QString::fromLatin1(no))) {
                return SettingValue(false);
            }
        }
        return refused(info.key, "true or false", words);
    }
    case SettingStorage::Double: {
        double number = 0.0;
        const auto [end, error] =
            std::from_chars(words.data(), words.data() + words.size(), number);
        if (words.empty() || error != std::errc() || end != words.data() + words.size()) {
            const auto range = documentedRange(id);
            return refused(info.key,
                           "a number from " + plainValue(range->minimum) + " to " +
                               plainValue(range->maximum),
                           words);
        }
        return SettingValue(number);
    }
    case SettingStorage::Integer:
    case SettingStorage::RawString:
        return parseChoice(info, words);
    case SettingStorage::String:
        return SettingValue(std::string(words));
    case SettingStorage::List: {
        // Items between commas, each without the spaces around it; "" is the empty list.
        StoredList items;
        for (const QString& item : qs(words).split(QLatin1Char(','))) {
            if (const QString trimmed = item.trimmed(); !trimmed.isEmpty()) {
                items.push_back(trimmed.toStdString());
            }
        }
        return SettingValue(std::move(items));
    }
    }
    return refused(info.key, "no value", words);
}

std::string plainValue(const SettingValue& value) {
    struct Plain {
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(double d) const {
            if (d == 0.0) {
                d = 0.0; // -0 reads as 0
            }
            std::array<char, 32> text{};
            const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), d);
            return error == std::errc() ? std::string(text.data(), end) : std::string("?");
        }
        std::string operator()(std::int64_t i) const { return std::to_string(i); }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(const StoredList& list) const {
            std::string text;
            for (const std::string& item : list) {
                text += (text.empty() ? "" : ", ") + item;
            }
            return text;
        }
    };
    return std::visit(Plain{}, value);
}

std::string listedValue(SettingId id, const SettingValue& value) {
    std::string text = plainValue(value);
    for (const ShownChoice& choice : shownChoices(id)) {
        if (choice.raw == value && choice.shown.toStdString() != text) {
            text += " (" + choice.shown.toStdString() + ")";
        }
    }
    return text;
}

} // namespace kivo
