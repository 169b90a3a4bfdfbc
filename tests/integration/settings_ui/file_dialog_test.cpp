// Guards "Import…" in the Typing tab as the tray application opens it: a Qt Widgets file dialog
// (the desktop's own where the platform theme offers one; here, with none, Qt's widget dialog),
// window-modal over the settings window, whose choice is imported, in the user's language. Qt
// Quick's FileDialog fell back to a dialog written in QML that needs Qt.labs.folderlistmodel, and
// without that module the click took the process down.

#include "XvfbServer.h"
#include "app/packs/PackLibrary.h"
#include "core/ports/LogSink.h"
#include "core/settings/AppSettings.h"
#include "core/settings/SettingsSnapshot.h"
#include "platform/linux/qt/QtMainQueue.h"
#include "platform/linux/settings/QSettingsKeyValueStore.h"
#include "settings_ui/QmlWindow.h"
#include "settings_ui/SettingsUiWindows.h"
#include "settings_ui/Translation.h"
#include "support/kivo_test/TempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QQuickItem>
#include <QQuickWindow>
#include <filesystem>
#include <fstream>
#include <functional>

namespace kivo::test {
namespace {

class Lines final : public LogSink {
public:
    void writeLine(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

bool waitUntil(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 10000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QFileDialog* shownFileDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

TEST(ImportDialog, IsAWidgetFileDialogOverTheWindowAndWhatItPicksIsImported) {
    TempDir dir;
    Lines log;
    QSettingsKeyValueStore store(QString::fromStdString((dir.path() / "Kivo.conf").string()));
    QtMainQueue mainQueue;
    SettingsSnapshot snapshot;
    AppSettings settings(store, mainQueue, snapshot, log);
    PackLibrary packs(dir.path() / "packs", log);
    AppEnvironment environment;
    environment.packs = &packs;
    const auto source = dir.path() / "download" / "broken-pack";
    std::filesystem::create_directories(source);
    std::ofstream(source / "config.json") << "{\"id\":";

    auto made = makeSettingsWindow(settings, environment, {}, log);
    made->show();
    QQuickWindow* window = dynamic_cast<QmlWindow*>(made.get())->window();
    ASSERT_NE(window, nullptr);
    window->property("view").value<QObject*>()->setProperty("currentIndex", 2);
    auto* button = window->findChild<QQuickItem*>(QStringLiteral("importPack"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(button, "clicked"));

    ASSERT_TRUE(waitUntil([] { return shownFileDialog() != nullptr; })) << "no file dialog";
    QFileDialog* dialog = shownFileDialog();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Import Sound Pack"));
    EXPECT_EQ(dialog->nameFilters(),
              QStringList{QStringLiteral("Sound packs (*.zip config.json profile.yaml *.wav)")});
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    ASSERT_NE(dialog->windowHandle(), nullptr);
    EXPECT_EQ(dialog->windowHandle()->transientParent(), window);
    // A second click while it is open brings the same dialog forward, not a second one.
    ASSERT_TRUE(QMetaObject::invokeMethod(button, "clicked"));
    QCoreApplication::processEvents();
    int dialogs = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        dialogs += qobject_cast<QFileDialog*>(widget) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(dialogs, 1);

    // The user types the file's path and presses Open.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString((source / "config.json").string()));
    QMetaObject::invokeMethod(dialog, "accept");
    auto* caption = window->findChild<QQuickItem*>(QStringLiteral("typingPackCaption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(waitUntil([&] {
        return caption->property("text").toString() ==
               QStringLiteral("Not imported: config.json: not valid JSON");
    })) << caption->property("text").toString().toStdString();
    EXPECT_EQ(shownFileDialog(), nullptr) << "closed once chosen";
    EXPECT_TRUE(settings.typingPack().empty());
}

// In German the dialog speaks German, Qt's own words included (its Open button).
TEST(ImportDialog, SpeaksTheUsersLanguage) {
    ASSERT_TRUE(installKivoTranslation(QLocale(QStringLiteral("de_DE"))));
    TempDir dir;
    Lines log;
    QSettingsKeyValueStore store(QString::fromStdString((dir.path() / "Kivo.conf").string()));
    QtMainQueue mainQueue;
    SettingsSnapshot snapshot;
    AppSettings settings(store, mainQueue, snapshot, log);
    AppEnvironment environment;
    auto made = makeSettingsWindow(settings, environment, {}, log);
    made->show();
    QQuickWindow* window = dynamic_cast<QmlWindow*>(made.get())->window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->title(), QStringLiteral("Kivo-Einstellungen"));
    auto* button = window->findChild<QQuickItem*>(QStringLiteral("importPack"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(button, "clicked"));
    ASSERT_TRUE(waitUntil([] { return shownFileDialog() != nullptr; })) << "no file dialog";
    QFileDialog* dialog = shownFileDialog();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Klangpaket importieren"));
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    ASSERT_NE(buttons->button(QDialogButtonBox::Open), nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Open)->text().remove(QLatin1Char('&')),
              QStringLiteral("Öffnen"));
    dialog->close();
    installKivoTranslation(QLocale(QStringLiteral("C")));
}

} // namespace
} // namespace kivo::test
