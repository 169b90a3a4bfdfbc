#pragma once

// What each shipped sample must measure: its family sets the duration range and the loudness
// measure, the words of the description the user reads under its picker (app/ChoiceTexts.h)
// set the loudness target ("Muted", "Soft", "Subtle", "Barely-there" are quieter) and the
// attack ("Sharp", "Crisp", "Bright", "Toothy" are fast; "Soft", "Pillowy", "Rounded",
// "Gentle" are not instantaneous).

#include "ShippedPack.h"
#include "app/ChoiceTexts.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <string>

namespace kivo::soundpack_test {

struct Expectation {
    double minSeconds = 0.0;
    double maxSeconds = 0.0;
    double targetLufs = 0.0; // M400, or integrated for the loop
    std::string subtitle;
    std::optional<double> maxAttackSeconds;        // 10-90 % rise of the whole envelope
    std::optional<double> maxLeadingAttackSeconds; // rise of the first strike ("Sharp" ...)
    std::optional<double> minAttackSeconds;
    bool checkOnset = false; // one-shot clicks and keys start within 1 ms
};

inline bool mentions(std::string_view text, std::initializer_list<std::string_view> words) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view w) { return lower.find(w) != std::string::npos; });
}

inline bool isQuiet(std::string_view subtitle) {
    return mentions(subtitle, {"muted", "soft", "subtle", "barely-there"});
}
inline bool isFast(std::string_view subtitle) {
    return mentions(subtitle, {"sharp", "crisp", "bright", "toothy"});
}
inline bool isGentle(std::string_view subtitle) {
    return mentions(subtitle, {"soft", "pillowy", "rounded", "gentle"});
}

inline std::optional<double> fastAttack(std::string_view subtitle) {
    return isFast(subtitle) ? std::optional(0.0008) : std::nullopt;
}
inline std::optional<double> gentleAttack(std::string_view subtitle) {
    return isGentle(subtitle) ? std::optional(0.0005) : std::nullopt;
}

inline Expectation expect(double minSeconds, double maxSeconds, double targetLufs,
                          std::string_view subtitle) {
    Expectation e;
    e.minSeconds = minSeconds;
    e.maxSeconds = maxSeconds;
    e.targetLufs = targetLufs;
    e.subtitle = std::string(subtitle);
    return e;
}

inline std::map<std::string, Expectation> packExpectations() {
    std::map<std::string, Expectation> out;
    for (Voice v : allCases<Voice>()) {
        const std::string_view s = choiceText(v).subtitle;
        Expectation e = expect(0.010, 0.060, isQuiet(s) ? -34.0 : -31.0, s);
        e.maxLeadingAttackSeconds = fastAttack(s);
        e.minAttackSeconds = gentleAttack(s);
        out[std::string(sampleName(v))] = e;
    }
    for (TypingProfile p : allCases<TypingProfile>()) {
        const std::string_view s = choiceText(p).subtitle;
        // Up to 200 ms: a real case rings on for longer than a click.
        Expectation e = expect(0.060, 0.200, isQuiet(s) ? -34.0 : -31.0, s);
        e.maxAttackSeconds = 0.003;
        e.maxLeadingAttackSeconds = fastAttack(s);
        e.checkOnset = true;
        for (std::string_view name : allSampleNames(p)) {
            out[std::string(name)] = e;
        }
    }
    for (MouseTheme m : allCases<MouseTheme>()) {
        const std::string_view s = choiceText(m).subtitle;
        Expectation e = expect(0.020, 0.060, isQuiet(s) ? -34.0 : -31.0, s);
        e.maxAttackSeconds = 0.003;
        e.maxLeadingAttackSeconds = fastAttack(s);
        e.minAttackSeconds = gentleAttack(s);
        e.checkOnset = true;
        for (std::string_view name : allSampleNames(m)) {
            out[std::string(name)] = e;
        }
        out[std::string(doubleClickSampleName(m))].minSeconds = 0.100;
        out[std::string(doubleClickSampleName(m))].maxSeconds = 0.200;
    }
    out[std::string(kDragStartSample)] = expect(0.020, 0.120, -31.0, "lift");
    // The landing sits 2 LU under the lift.
    out[std::string(kDragDropSample)] = expect(0.020, 0.120, -33.0, "landing");
    out[std::string(kDragLoopSample)] = expect(1.0, 4.0, -36.0, "ambience");
    for (GestureTheme g : allCases<GestureTheme>()) {
        const std::string_view s = choiceText(g).subtitle;
        for (GestureDirection d : allCases<GestureDirection>()) {
            out[std::string(sampleName(g, d))] =
                expect(0.120, 0.400, isQuiet(s) ? -31.0 : -27.0, s);
        }
    }
    return out;
}

} // namespace kivo::soundpack_test
