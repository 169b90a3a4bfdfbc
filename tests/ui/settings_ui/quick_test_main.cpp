// Runs one tst_*.qml file (ctest passes -input) against a fresh UiTestFixture.
#include "UiTestFixture.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QtQuickTest>
#include <memory>

class Setup : public QObject {
    Q_OBJECT

public Q_SLOTS:
    // The renderer the product's windows use (SettingsUiWindows.cpp), before any window exists.
    void applicationAvailable() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }
    void qmlEngineAvailable(QQmlEngine* engine) {
        // One fixture per engine: a test file gets its own settings file and recordings.
        fixture_ = std::make_unique<kivo::test::UiTestFixture>(*engine);
    }
    void cleanupTestCase() { fixture_.reset(); }

private:
    std::unique_ptr<kivo::test::UiTestFixture> fixture_;
};

QUICK_TEST_MAIN_WITH_SETUP(kivo_settings_ui, Setup)

#include "quick_test_main.moc"
