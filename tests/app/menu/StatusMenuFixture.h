#pragma once

// A status menu over the real settings store (in-memory key-value store), an in-memory login
// item service, a recording updater and an AppEnvironment whose callbacks record their calls,
// with a quiet state and a sound outage the tests report to.

#include "app/AppEnvironment.h"
#include "app/menu/StatusItem.h"
#include "app/updates/UpdateChecker.h"
#include "core/quiet/QuietState.h"
#include "core/settings/AppSettings.h"
#include "support/kivo_test/FakeLoginItemService.h"
#include "support/kivo_test/Fakes.h"
#include "support/kivo_test/InMemoryKeyValueStore.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kivo::test {

class RecordingUpdateChecker final : public UpdateChecker {
public:
    bool feedConfigured() const override { return false; }
    void checkForUpdates() override { ++checks; }
    void systemDidWake() override { ++wakes; }
    int checks = 0;
    int wakes = 0;
};

class StatusMenuFixture : public ::testing::Test {
protected:
    StatusMenuFixture() {
        environment.previewVoice = [this](Voice v) { calls.push_back("previewVoice " + raw(v)); };
        environment.testClick = [this] { calls.push_back("testClick"); };
        environment.previewSample = [this](const std::string& name, SoundCategory, float) {
            calls.push_back("previewSample " + name);
        };
        environment.checkForUpdates = [this] { calls.push_back("env.checkForUpdates"); };
        actions.openSettings = [this] { calls.push_back("openSettings"); };
        actions.openAbout = [this] { calls.push_back("openAbout"); };
        actions.openAccessibility = [this] { calls.push_back("openAccessibility"); };
        actions.quit = [this] { calls.push_back("quit"); };
        environment.quiet = &quiet;
        environment.soundOutage = [this] { return outage; };
        environment.soundOutageChanged = &outageChanged;
    }

    // The output's outage as the player reports it: `reason`, or none when sound is back.
    void reportOutage(std::optional<std::string> reason) {
        outage = std::move(reason);
        outageChanged.emit();
    }

    static std::string raw(Voice v) { return std::string(rawValue(v)); }

    // What the store holds under `key` now (the settings file as the next launch reads it).
    template <typename T> T persisted(const char* key) {
        auto value = store.persisted(key);
        EXPECT_TRUE(value.has_value()) << key;
        return value ? storedValueAs<T>(*value).value_or(T{}) : T{};
    }

    FakeClock clock;
    ManualMainQueue queue{clock};
    InMemoryKeyValueStore store;
    SettingsSnapshot snapshot;
    CapturingLog log;
    AppSettings settings{store, queue, snapshot, log};
    RecordingUpdateChecker updater;
    FakeLoginItemService loginItems;
    RecordingSoundPlayer quietPlayer;
    QuietState quiet{quietPlayer};
    std::optional<std::string> outage;
    ChangeSignal<> outageChanged;
    AppEnvironment environment;
    StatusItemActions actions;
    std::vector<std::string> calls;
};

} // namespace kivo::test
