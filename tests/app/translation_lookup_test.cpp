// What the code looks up at run time is what the German catalogue holds: every choice's name
// and description under the context ShownChoices asks for (a constant beside each table, which
// nothing but this test ties to the QT_TRANSLATE_NOOP contexts lupdate reads), and the update
// dialog's texts under its class's full name, its metaObject's "kivo::UpdateAvailableDialog",
// which lupdate gives them only when it resolves the class's namespace.
#include "app/ChoiceTexts.h"
#include "app/updates/UpdateAvailableDialog.h"
#include "core/settings/Choices.h"

#include <gtest/gtest.h>

#include <QTranslator>

namespace kivo {
namespace {

class CatalogueLookup : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(german.load(QStringLiteral(":/i18n/kivo_de.qm"))); }

    template <typename E> void expectEveryCaseTranslated() {
        for (E value : allCases<E>()) {
            const ChoiceText text = choiceText(value);
            EXPECT_FALSE(german.translate(text.context, text.name).isEmpty())
                << text.context << ": " << text.name;
            if (text.subtitle[0] != '\0') {
                EXPECT_FALSE(german.translate(text.context, text.subtitle).isEmpty())
                    << text.context << ": " << text.subtitle;
            }
        }
    }

    QTranslator german;
};

TEST_F(CatalogueLookup, EveryChoiceIsFoundUnderTheContextItIsLookedUpIn) {
    expectEveryCaseTranslated<Voice>();
    expectEveryCaseTranslated<HapticTickSound>();
    expectEveryCaseTranslated<TypingProfile>();
    expectEveryCaseTranslated<MouseTheme>();
    expectEveryCaseTranslated<GestureTheme>();
    expectEveryCaseTranslated<CallQuietScope>();
    expectEveryCaseTranslated<HapticPattern>();
}

TEST_F(CatalogueLookup, ANamespacedClassesTextsAreFoundUnderItsFullName) {
    const char* context = UpdateAvailableDialog::staticMetaObject.className();
    EXPECT_STREQ(context, "kivo::UpdateAvailableDialog");
    for (const char* source : {"Software Update", "Later", "Kivo %1 is available — you have %2."}) {
        EXPECT_FALSE(german.translate(context, source).isEmpty()) << source;
    }
}

} // namespace
} // namespace kivo
