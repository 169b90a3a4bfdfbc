// Guards what a screen reader is told about the settings window: the accessibility tree Qt
// exports over AT-SPI names every tab and every control of the General tab after its visible
// label, with a role that says what it is.

#include "core/ports/LogSink.h"
#include "core/settings/AppSettings.h"
#include "core/settings/SettingsSnapshot.h"
#include "platform/linux/qt/QtMainQueue.h"
#include "platform/linux/settings/QSettingsKeyValueStore.h"
#include "settings_ui/QmlWindow.h"
#include "settings_ui/SettingsUiWindows.h"
#include "support/kivo_test/TempDir.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickWindow>
#include <map>

namespace kivo::test {
namespace {

class NoLog final : public LogSink {
public:
    void writeLine(std::string_view) override {}
};

// Every (name → role) below `node`, depth first.
void collect(QAccessibleInterface* node, std::multimap<QString, QAccessible::Role>& found,
             int depth = 0) {
    if (node == nullptr || depth > 64) {
        return;
    }
    if (!node->state().invisible) {
        found.emplace(node->text(QAccessible::Name), node->role());
    }
    for (int i = 0; i < node->childCount(); ++i) {
        collect(node->child(i), found, depth + 1);
    }
}

TEST(SettingsAccessibility, TabsAndGeneralControlsCarryTheirVisibleLabels) {
    TempDir dir;
    NoLog log;
    QSettingsKeyValueStore store(QString::fromStdString((dir.path() / "Kivo.conf").string()));
    QtMainQueue mainQueue;
    SettingsSnapshot snapshot;
    AppSettings settings(store, mainQueue, snapshot, log);
    AppEnvironment environment;
    QAccessible::setActive(true);
    auto window = makeSettingsWindow(settings, environment, {}, log);
    window->show();
    QQuickWindow* quick = dynamic_cast<QmlWindow&>(*window).window();
    ASSERT_NE(quick, nullptr);
    QElapsedTimer waited;
    waited.start();
    while (!quick->isExposed() && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    std::multimap<QString, QAccessible::Role> found;
    collect(QAccessible::queryAccessibleInterface(quick), found);
    const std::pair<const char*, QAccessible::Role> expected[] = {
        {"General", QAccessible::PageTab},
        {"Scroll", QAccessible::PageTab},
        {"Typing", QAccessible::PageTab},
        {"Mouse & Drag", QAccessible::PageTab},
        {"Gestures", QAccessible::PageTab},
        {"Interaction sounds", QAccessible::CheckBox},
        {"Haptic feedback", QAccessible::CheckBox},
        {"Haptic style", QAccessible::ComboBox},
        {"Tick sound", QAccessible::ComboBox},
        {"Tick volume", QAccessible::Slider},
        {"Preview Tick", QAccessible::Button},
        {"Check for Updates\u2026", QAccessible::Button},
        {"Restore Default Settings\u2026", QAccessible::Button},
    };
    for (const auto& [name, role] : expected) {
        const auto [first, last] = found.equal_range(QString::fromUtf8(name));
        bool withRole = false;
        for (auto it = first; it != last; ++it) {
            withRole = withRole || it->second == role;
        }
        EXPECT_TRUE(withRole) << name << " with role " << role << " (" << std::distance(first, last)
                              << " of that name)";
    }
    window.reset();
}

} // namespace
} // namespace kivo::test
