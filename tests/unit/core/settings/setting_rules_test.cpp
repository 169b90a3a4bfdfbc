// Guards the one check of values from outside (window, bus, file): what each storage kind
// takes, the value as it is held (an integer volume as a number, -0 as 0), and refusals that
// quote what was sent on one line, escaped, and short however long it was.
#include "core/settings/SettingLimits.h"
#include "core/settings/SettingRules.h"
#include "support/kivo_test/Results.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace kivo {
namespace {

using S = std::string;
using I = std::int64_t;
using L = StoredList;

TEST(SettingRules, EachKindTakesItsOwnValuesAndHoldsThemCanonically) {
    struct Case {
        SettingId id;
        SettingValue value;
        std::optional<SettingValue> held; // nothing: refused
    };
    const Case cases[] = {
        {SettingId::masterEnabled, true, true},
        {SettingId::masterEnabled, I{1}, std::nullopt},
        {SettingId::volume, 0.5, 0.5},
        {SettingId::volume, I{1}, 1.0},
        {SettingId::volume, 0.0, 0.0},
        {SettingId::volume, 1.0, 1.0},
        {SettingId::volume, 1.0000001, std::nullopt},
        {SettingId::volume, -0.0001, std::nullopt},
        {SettingId::volume, std::numeric_limits<double>::infinity(), std::nullopt},
        {SettingId::volume, S("0.5"), std::nullopt},
        {SettingId::typingPackLevel, -12.0, -12.0}, // a pack's Level is in dB
        {SettingId::typingPackLevel, I{12}, 12.0},
        {SettingId::typingPackLevel, 12.5, std::nullopt},
        {SettingId::typingPackLevel, -12.01, std::nullopt},
        {SettingId::hapticPattern, I{2}, I{2}},
        {SettingId::hapticPattern, I{-1}, std::nullopt},
        {SettingId::voice, S("Pil"), S("Pil")},
        {SettingId::voice, S("Cushioned"), std::nullopt}, // the shown name is the caller's affair
        {SettingId::typingPack, S(""), S("")},
        {SettingId::typingPack, S(setting_limits::kMaxTextBytes, 'p'),
         S(setting_limits::kMaxTextBytes, 'p')},
        {SettingId::typingPack, S(setting_limits::kMaxTextBytes + 1, 'p'), std::nullopt},
        {SettingId::typingPack, S("tab\there"), std::nullopt},
        {SettingId::typingPack, S("del\x7f"), std::nullopt},
        {SettingId::typingPack, S("grün"), S("grün")},
        {SettingId::quietApps, L{}, L{}},
        {SettingId::quietApps, L{"steam.desktop:everything", "org.gnome.Terminal.desktop:typing"},
         L{"steam.desktop:everything", "org.gnome.Terminal.desktop:typing"}},
        {SettingId::quietApps, L{"wine-Programs-My Game.desktop:mouse"},
         L{"wine-Programs-My Game.desktop:mouse"}},
        {SettingId::quietApps, S("steam.desktop:everything"), std::nullopt}, // a text, no list
        {SettingId::quietApps, L{"steam.desktop"}, std::nullopt},            // no ':'
        {SettingId::quietApps, L{"steam:everything"}, std::nullopt},         // no .desktop
        {SettingId::quietApps, L{".desktop:typing"}, std::nullopt},          // no name
        {SettingId::quietApps, L{"a/b.desktop:typing"}, std::nullopt},       // a path
        {SettingId::quietApps, L{"steam.desktop:Everything"}, std::nullopt}, // raw values only
        {SettingId::quietApps, L{"steam.desktop:drag"}, std::nullopt},
        {SettingId::quietApps, L{"x.desktop:typing", "x.desktop:scroll"}, std::nullopt}, // twice
        {SettingId::quietApps, L{"x.desktop:typ\ting"}, std::nullopt},
        {SettingId::quietApps, L(setting_limits::kMaxListItems + 1, "x.desktop:typing"),
         std::nullopt},
    };
    for (const Case& c : cases) {
        const auto checked = checkSettingValue(c.id, c.value);
        EXPECT_EQ(test::valueOf(checked), c.held) << describe(c.value);
        EXPECT_EQ(test::errorOf(checked).empty(), c.held.has_value()) << describe(c.value);
    }
    const auto zero = checkSettingValue(SettingId::volume, -0.0);
    ASSERT_TRUE(zero);
    EXPECT_FALSE(std::signbit(std::get<double>(*zero)));
    EXPECT_EQ(describe(-0.0), "0");
}

TEST(SettingRules, ARefusedRuleSaysWhichAndWhatARuleIs) {
    EXPECT_EQ(test::errorOf(checkSettingValue(SettingId::quietApps,
                                              L{"steam.desktop:everything", "steam:typing"})),
              "'quietApps' takes rules \"<desktop-file id>:<what it silences>\"; \"steam\" is no "
              "desktop-file id (the name of an application's .desktop file, such as "
              "\"firefox-esr.desktop\").");
    EXPECT_EQ(test::errorOf(checkSettingValue(SettingId::quietApps, L{"a.desktop:loud"})),
              "'quietApps' takes rules \"<desktop-file id>:<what it silences>\"; \"loud\" after "
              "\"a.desktop\" is none of everything, typing, scroll, mouse or gestures.");
    EXPECT_EQ(test::errorOf(checkSettingValue(SettingId::quietApps, true)),
              "'quietApps' takes a list of texts, not a boolean.");
    // A list of a million items is refused by its length, before any item is read.
    EXPECT_EQ(test::errorOf(checkSettingValue(SettingId::quietApps, L(1'000'000, "x"))),
              "'quietApps' takes at most 64 items; 1000000 are too many.");
    EXPECT_EQ(describe(L{"a.desktop:typing", "b.desktop:scroll", "c.desktop:mouse", "d"}),
              "[\"a.desktop:typing\", \"b.desktop:scroll\", \"c.desktop:mouse\", … (4 items)]");
}

TEST(SettingRules, ARefusedTextIsQuotedOnOneLineEscapedAndShort) {
    EXPECT_EQ(quotedText("Wub\nvolume 1"), "\"Wub\\nvolume 1\"");
    EXPECT_EQ(quotedText("say \"hi\"\\now\t\r\x01"), "\"say \\\"hi\\\"\\\\now\\t\\r\\x01\"");
    EXPECT_EQ(quotedKey("it's"), "'it\\'s'");
    const S longText = S(39, 'a') + "ü" + S(100, 'b'); // ü straddles the 40-byte cut
    EXPECT_EQ(quotedText(longText), "\"" + S(39, 'a') + "\"… (141 bytes)");
    EXPECT_EQ(quotedText(S(40, 'c')), "\"" + S(40, 'c') + "\"");
    const S huge(10 << 20, 'k');
    EXPECT_EQ(unknownKeyRefusal(huge),
              "No setting has the key '" + S(40, 'k') + "'… (10485760 bytes).");
    EXPECT_EQ(settingForKey(huge), std::nullopt);
    EXPECT_EQ(settingForKey("hapticsMasterEnabled"), SettingId::hapticsEnabled);
}

} // namespace
} // namespace kivo
