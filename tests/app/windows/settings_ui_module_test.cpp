// The settings-UI module's loader: every way the module can be unusable gives one log line
// naming the file and the reason, no window, and no further line or load attempt afterwards.
#include "app/windows/SettingsUiModule.h"
#include "core/settings/AppSettings.h"
#include "core/settings/SettingsSnapshot.h"
#include "support/kivo_test/Fakes.h"
#include "support/kivo_test/InMemoryKeyValueStore.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <ostream>

namespace kivo {
namespace {

using test::CapturingLog;
using test::FakeClock;
using test::InMemoryKeyValueStore;
using test::ManualMainQueue;

struct FailureCase {
    const char* name;
    QString (*path)(const QTemporaryDir& dir);
    const char* reason; // in the log line
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

QString writeFile(const QTemporaryDir& dir, const QByteArray& bytes) {
    const QString path = dir.filePath(QStringLiteral("kivo-settings-ui.so"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
    }
    return path;
}

const FailureCase kFailures[] = {
    {"missing", [](const QTemporaryDir& dir) { return dir.filePath(QStringLiteral("absent.so")); },
     "it is not installed"},
    {"notALibrary",
     [](const QTemporaryDir& dir) {
         return writeFile(dir, QByteArrayLiteral("not an ELF file\n"));
     },
     "kivo-settings-ui.so"},
    {"truncatedElf",
     [](const QTemporaryDir& dir) {
         return writeFile(dir, QByteArrayLiteral("\x7f"
                                                 "ELF\x02\x01\x01"));
     },
     "kivo-settings-ui.so"},
    {"noEntry", [](const QTemporaryDir&) { return QStringLiteral(KIVO_FIXTURE_ENTRYLESS_MODULE); },
     "it has no entry kivo_settings_ui_module"},
    {"otherBuild", [](const QTemporaryDir&) { return QStringLiteral(KIVO_FIXTURE_STALE_MODULE); },
     "it comes from another build (version 0.0.0+0"},
};

class SettingsUiModuleFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(SettingsUiModuleFailure, LogsOneLineAndGivesNoWindow) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CapturingLog log;
    FakeClock clock;
    ManualMainQueue queue(clock);
    InMemoryKeyValueStore store;
    SettingsSnapshot snapshot;
    CapturingLog settingsLog;
    AppSettings settings(store, queue, snapshot, settingsLog);
    AppEnvironment environment;
    SettingsUiModule module(GetParam().path(dir), SettingsUiModule::thisBuild(), log);
    EXPECT_EQ(module.state(), SettingsUiModule::State::notLoaded);

    EXPECT_EQ(module.makeSettingsWindow(settings, environment, {}), nullptr);
    EXPECT_EQ(module.makeAboutWindow(settings, environment, {}), nullptr);
    EXPECT_EQ(module.makeSettingsWindow(settings, environment, {}), nullptr);

    EXPECT_EQ(module.state(), SettingsUiModule::State::failed);
    EXPECT_STREQ(toString(module.state()), "failed");
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_NE(lines[0].find("[Purlo] Settings and About windows unavailable: cannot load "),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[0].find(module.path().toStdString()), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(GetParam().reason), std::string::npos) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsUiModuleFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(SettingsUiModule, InstalledPathIsBesideTheExecutablesDirectory) {
    const QString path = SettingsUiModule::pathFor(QStringLiteral("/opt/kivo/bin"));
    EXPECT_TRUE(path.startsWith(QStringLiteral("/opt/kivo/"))) << path.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/kivo/kivo-settings-ui.so"))) << path.toStdString();
    EXPECT_FALSE(path.contains(QStringLiteral(".."))) << path.toStdString();
}

} // namespace
} // namespace kivo
