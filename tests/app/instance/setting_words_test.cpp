// Guards the words `kivo ctl` takes and prints: a choice by its shown name in English or the
// user's language (any case) or by its stored value, a switch in the usual spellings, and a
// list line that shows both the stored value and the shown name.
#include "app/instance/SettingWords.h"
#include "settings_ui/Translation.h"
#include "support/kivo_test/Results.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace kivo {
namespace {

using S = std::string;

class SettingWordsTest : public ::testing::Test {
protected:
    void TearDown() override { installKivoTranslation(QLocale::c()); }
};

TEST_F(SettingWordsTest, ChoicesGoByShownNameOrStoredValueInAnyCase) {
    struct Case {
        SettingId id;
        const char* words;
        std::optional<SettingValue> value;
    };
    const Case cases[] = {
        {SettingId::voice, "Wub", S("Wub")},
        {SettingId::voice, "deep", S("Wub")},
        {SettingId::voice, " CUSHIONED ", S("Pil")},
        {SettingId::voice, "wub", S("Wub")},
        {SettingId::voice, "Deepest", std::nullopt},
        {SettingId::hapticPattern, "2", std::int64_t{2}},
        {SettingId::hapticPattern, "level change", std::int64_t{2}},
        {SettingId::hapticPattern, "3", std::nullopt},
        {SettingId::gestureTheme, "minimal", S("Minimal")},
        {SettingId::masterEnabled, "Off", false},
        {SettingId::masterEnabled, "YES", true},
        {SettingId::masterEnabled, "maybe", std::nullopt},
        {SettingId::volume, "0.25", 0.25},
        {SettingId::volume, "1e-1", 0.1},
        {SettingId::volume, "0.5x", std::nullopt},
        {SettingId::volume, "", std::nullopt},
        {SettingId::typingPack, "", S("")},
        {SettingId::quietApps, "", StoredList{}},
        {SettingId::quietApps, " steam.desktop:everything ,, wine-My Game.desktop:mouse",
         StoredList{"steam.desktop:everything", "wine-My Game.desktop:mouse"}},
    };
    for (const Case& c : cases) {
        const auto parsed = parseSettingWords(c.id, c.words);
        EXPECT_EQ(test::valueOf(parsed), c.value) << c.words;
        EXPECT_EQ(test::errorOf(parsed).empty(), c.value.has_value()) << c.words;
    }
    // What `get` prints reads back as the same list.
    const StoredList rules{"a.desktop:typing", "b.desktop:scroll"};
    EXPECT_EQ(plainValue(rules), "a.desktop:typing, b.desktop:scroll");
    EXPECT_EQ(test::valueOf(parseSettingWords(SettingId::quietApps, plainValue(rules))),
              SettingValue(rules));
    EXPECT_EQ(test::errorOf(parseSettingWords(SettingId::volume, "loud")),
              "'volume' takes a number from 0 to 1, not 'loud'");
    EXPECT_EQ(test::errorOf(parseSettingWords(SettingId::typingProfile, "Modern\n")),
              "'typingProfile' takes Modern Mechanical or Minimal Mechanical, not 'Modern\\n'");
}

TEST_F(SettingWordsTest, TheUsersLanguageNamesChoicesTooAndListsShowBoth) {
    EXPECT_EQ(listedValue(SettingId::voice, S("Wub")), "Wub (Deep)");
    EXPECT_EQ(listedValue(SettingId::hapticTickSound, S("Metallic Tick")), "Metallic Tick");
    EXPECT_EQ(listedValue(SettingId::hapticPattern, std::int64_t{0}), "0 (Generic)");
    EXPECT_EQ(listedValue(SettingId::volume, -0.0), "0");
    EXPECT_EQ(listedValue(SettingId::typingPack, S("")), "");

    ASSERT_TRUE(installKivoTranslation(QLocale(QStringLiteral("de_DE"))));
    EXPECT_EQ(test::valueOf(parseSettingWords(SettingId::voice, "tief")), SettingValue(S("Wub")));
    EXPECT_EQ(test::valueOf(parseSettingWords(SettingId::voice, "Deep")), SettingValue(S("Wub")));
    EXPECT_EQ(test::valueOf(parseSettingWords(SettingId::mouseTheme, "leiser klick")),
              SettingValue(S("Silent Click")));
    EXPECT_EQ(listedValue(SettingId::voice, S("Wub")), "Wub (Tief)");
    EXPECT_EQ(listedValue(SettingId::hapticTickSound, S("Metallic Tick")),
              "Metallic Tick (Metallischer Tick)");
    EXPECT_EQ(
        test::errorOf(parseSettingWords(SettingId::hapticPattern, "x")),
        "'hapticPattern' takes Allgemein, Ausrichtung or Stufenwechsel (or 0, 1, 2), not 'x'");
}

} // namespace
} // namespace kivo
