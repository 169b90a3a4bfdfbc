// The tray application's own texts follow the user's language: with the German catalogue the
// menu, the onboarding window and the voice names read as below; without a catalogue (C,
// English) they are exactly the English texts. What a voice item selects is its raw value in
// every language.
#include "app/menu/StatusMenuModel.h"
#include "app/onboarding/OnboardingWindow.h"
#include "settings_ui/Translation.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <algorithm>
#include <string>
#include <vector>

namespace kivo {
namespace {

std::vector<std::string> titles(const std::vector<StatusMenuEntry>& menu) {
    std::vector<std::string> out;
    for (const StatusMenuEntry& entry : menu) {
        if (entry.kind != StatusMenuEntryKind::separator) {
            out.push_back(entry.title);
        }
    }
    return out;
}

StatusMenuState ungranted() {
    StatusMenuState state;
    state.accessibilityGranted = false;
    return state;
}

class MenuLanguage : public ::testing::Test {
protected:
    // No catalogue stays installed for the other tests.
    void TearDown() override { installKivoTranslation(QLocale::c()); }
};

TEST_F(MenuLanguage, GermanCatalogueTranslatesTheMenuAndTheVoices) {
    ASSERT_TRUE(installKivoTranslation(QLocale(QStringLiteral("de_DE"))));
    const auto menu = buildStatusMenu(ungranted());
    const std::vector<std::string> expected = {
        "\u26A0\uFE0E Zugriff auf Maus und Touchpad nicht erteilt",
        "Interaktionsklänge",
        "Haptisches Feedback",
        "Klang",
        "Lautstärke",
        "Scroll-Haptik",
        "Testklick abspielen",
        "Einstellungen \u2026",
        "Nach Updates suchen \u2026",
        "Bei Anmeldung starten",
        "Über Kivo",
        "Kivo beenden",
    };
    EXPECT_EQ(titles(menu), expected);
    const auto voice = std::find_if(menu.begin(), menu.end(), [](const StatusMenuEntry& e) {
        return e.kind == StatusMenuEntryKind::submenu;
    });
    ASSERT_NE(voice, menu.end());
    ASSERT_FALSE(voice->children.empty());
    EXPECT_EQ(voice->children.front().title, "Tief");
    EXPECT_EQ(voice->children.front().payload, "Wub");
    EXPECT_EQ(voice->children.back().title, "Minimal");
    StatusMenuState silent;
    silent.soundOutage = true;
    EXPECT_EQ(buildStatusMenu(silent).front().title,
              "Kein Ton \u2014 der Soundserver antwortet nicht");
    // Where the menu offers volume steps, the percent sign is set apart, as German writes it.
    EXPECT_EQ(buildVolumeSteps(0.3)[3].title, "30\u00A0%");

    EXPECT_EQ(OnboardingTexts::windowTitle().toStdString(), "Willkommen bei Kivo");
    EXPECT_EQ(OnboardingTexts::openButton().toStdString(), "Zugriff erlauben \u2026");
    EXPECT_EQ(OnboardingTexts::quitButton().toStdString(), "Beenden");
    EXPECT_TRUE(OnboardingTexts::body().startsWith(QStringLiteral("Kivo ergänzt dein Scrollen")));
    // Still four paragraphs.
    EXPECT_EQ(OnboardingTexts::body().count(QStringLiteral("\n\n")), 3);
}

TEST_F(MenuLanguage, WithoutACatalogueTheTextsAreTheEnglishOnes) {
    ASSERT_TRUE(installKivoTranslation(QLocale(QStringLiteral("de_DE"))));
    // Back to English (no catalogue for C): exactly the fixed English texts.
    EXPECT_FALSE(installKivoTranslation(QLocale::c()));
    const std::vector<std::string> expected = {
        std::string(kAccessibilityWarningTitle),
        "Interaction Sounds",
        "Haptic Feedback",
        "Voice",
        "Volume",
        "Scroll Haptics",
        "Play Test Click",
        "Settings\u2026",
        "Check for Updates\u2026",
        "Launch at Login",
        "About Kivo",
        "Quit Kivo",
    };
    const auto menu = buildStatusMenu(ungranted());
    EXPECT_EQ(titles(menu), expected);
    const auto voice = std::find_if(menu.begin(), menu.end(), [](const StatusMenuEntry& e) {
        return e.kind == StatusMenuEntryKind::submenu;
    });
    ASSERT_NE(voice, menu.end());
    EXPECT_EQ(voice->children.front().title, "Deep");
    EXPECT_EQ(OnboardingTexts::windowTitle().toStdString(), "Welcome to Kivo");
    EXPECT_EQ(OnboardingTexts::title().toStdString(), "Enable Mouse and Touchpad Access");
    EXPECT_EQ(OnboardingTexts::openButton().toStdString(), "Grant Access\u2026");
    EXPECT_EQ(OnboardingTexts::quitButton().toStdString(), "Quit");
}

} // namespace
} // namespace kivo
