// Guards the launch-at-login toggle against calling the system when nothing needs to change (or
// not calling when something does), against reporting a refusal as success, and the first-run
// rule against registering twice or forgetting that it tried.

#include "app/login/LaunchAtLogin.h"
#include "support/kivo_test/FakeLoginItemService.h"
#include "support/kivo_test/Fakes.h"
#include "support/kivo_test/InMemoryKeyValueStore.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kivo {
namespace {

using test::CapturingLog;
using test::FakeLoginItemService;
using test::InMemoryKeyValueStore;
using Call = FakeLoginItemService::Call;
using Status = LoginItemService::Status;

struct ToggleCase {
    const char* name;
    Status before;
    bool enable;
    bool refused;
    std::vector<Call> expectedChanges;
    bool expectedResult;
    std::string expectedLine;
};

void PrintTo(const ToggleCase& c, std::ostream* out) {
    *out << c.name;
}

class SetLaunchAtLogin : public testing::TestWithParam<ToggleCase> {};

TEST_P(SetLaunchAtLogin, CallsOnlyWhenNeeded) {
    const ToggleCase& c = GetParam();
    FakeLoginItemService service(c.before);
    if (c.refused) {
        service.refuse("Operation not permitted");
    }
    CapturingLog log;

    EXPECT_EQ(setLaunchAtLogin(service, log, c.enable), c.expectedResult);
    EXPECT_EQ(service.changes(), c.expectedChanges);
    EXPECT_EQ(log.lines(), std::vector<std::string>{c.expectedLine});
}

const std::string kEnabled = "[Purlo] Launch at Login enabled.";
const std::string kDisabled = "[Purlo] Launch at Login disabled.";
const std::string kFailed = "[Purlo] Launch at Login toggle failed: Operation not permitted";

INSTANTIATE_TEST_SUITE_P(
    Table, SetLaunchAtLogin,
    testing::Values(
        ToggleCase{"EnableWhenNotRegistered",
                   Status::notRegistered,
                   true,
                   false,
                   {Call::registerItem},
                   true,
                   kEnabled},
        ToggleCase{"EnableWhenAlreadyEnabled", Status::enabled, true, false, {}, true, kEnabled},
        ToggleCase{"EnableWhenAwaitingApproval",
                   Status::requiresApproval,
                   true,
                   false,
                   {Call::registerItem},
                   true,
                   kEnabled},
        ToggleCase{"EnableWhenNotFound",
                   Status::notFound,
                   true,
                   false,
                   {Call::registerItem},
                   true,
                   kEnabled},
        ToggleCase{"DisableWhenEnabled",
                   Status::enabled,
                   false,
                   false,
                   {Call::unregisterItem},
                   true,
                   kDisabled},
        ToggleCase{
            "DisableWhenNotRegistered", Status::notRegistered, false, false, {}, true, kDisabled},
        ToggleCase{"DisableWhenAwaitingApproval",
                   Status::requiresApproval,
                   false,
                   false,
                   {},
                   true,
                   kDisabled},
        ToggleCase{"RefusedRegistration",
                   Status::notRegistered,
                   true,
                   true,
                   {Call::registerItem},
                   false,
                   kFailed},
        ToggleCase{"RefusedUnregistration",
                   Status::enabled,
                   false,
                   true,
                   {Call::unregisterItem},
                   false,
                   kFailed},
        // A refusal that no call meets is never seen.
        ToggleCase{"RefusalWithNoCallNeeded", Status::enabled, true, true, {}, true, kEnabled}),
    [](const testing::TestParamInfo<ToggleCase>& param) { return std::string(param.param.name); });

struct FirstRunCase {
    const char* name;
    std::optional<StoredValue> stored; // what "didSetupLoginItem" holds before launch
    bool expectRegistration;
};

void PrintTo(const FirstRunCase& c, std::ostream* out) {
    *out << c.name;
}

class FirstRunSetUp : public testing::TestWithParam<FirstRunCase> {};

TEST_P(FirstRunSetUp, RegistersOnlyWhileTheKeyIsNotTrue) {
    const FirstRunCase& c = GetParam();
    FakeLoginItemService service;
    InMemoryKeyValueStore settings;
    if (c.stored) {
        settings.persist(kDidSetupLoginItemKey, *c.stored);
    }
    CapturingLog log;

    setUpLoginItemOnFirstRun(service, settings, log);

    EXPECT_EQ(service.changes(),
              c.expectRegistration ? std::vector<Call>{Call::registerItem} : std::vector<Call>{});
    EXPECT_EQ(settings.persisted(kDidSetupLoginItemKey),
              c.expectRegistration ? std::optional<StoredValue>(true) : c.stored);
    EXPECT_EQ(log.lines(), c.expectRegistration ? std::vector<std::string>{kEnabled}
                                                : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Table, FirstRunSetUp,
    testing::Values(FirstRunCase{"KeyAbsent", std::nullopt, true},
                    FirstRunCase{"KeyFalse", StoredValue(false), true},
                    FirstRunCase{"KeyTrue", StoredValue(true), false},
                    // Garbage under the key reads as not set up: registering once more is the
                    // safe side, and the key is then written as a proper boolean.
                    FirstRunCase{"KeyGarbage", StoredValue(std::string("maybe")), true}),
    [](const testing::TestParamInfo<FirstRunCase>& param) {
        return std::string(param.param.name);
    });

TEST(FirstRunSetUp, ARefusedRegistrationIsLoggedAndNotRetried) {
    FakeLoginItemService service;
    service.refuse("Operation not permitted");
    InMemoryKeyValueStore settings;
    CapturingLog log;

    setUpLoginItemOnFirstRun(service, settings, log);
    EXPECT_EQ(log.lines(), std::vector<std::string>{kFailed});
    EXPECT_EQ(settings.persisted(kDidSetupLoginItemKey), std::optional<StoredValue>(true));

    setUpLoginItemOnFirstRun(service, settings, log); // the second launch
    EXPECT_EQ(service.changes(), std::vector<Call>{Call::registerItem});
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(FirstRunSetUp, AUserWhoSwitchedItOffIsNotRegisteredAgain) {
    FakeLoginItemService service;
    InMemoryKeyValueStore settings;
    CapturingLog log;
    setUpLoginItemOnFirstRun(service, settings, log);
    ASSERT_TRUE(setLaunchAtLogin(service, log, false));

    setUpLoginItemOnFirstRun(service, settings, log);

    EXPECT_EQ(service.current(), Status::notRegistered);
    EXPECT_EQ(service.changes(), (std::vector<Call>{Call::registerItem, Call::unregisterItem}));
}

TEST(FirstRunSetUp, AKeyThatCannotBeSavedIsLoggedAfterTheRegistration) {
    FakeLoginItemService service;
    InMemoryKeyValueStore settings;
    settings.failWrites(true);
    CapturingLog log;

    setUpLoginItemOnFirstRun(service, settings, log);

    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0], kEnabled);
    EXPECT_TRUE(
        log.lines()[1].starts_with("[Purlo] Could not record the first-run login item set-up: "));
    EXPECT_EQ(service.current(), Status::enabled);
}

} // namespace
} // namespace kivo
