// Guards the observer lists behind the settings' notifications: observers added or cancelled
// while a notification is being delivered, and subscriptions that outlive their signal.
#include "core/settings/ChangeSignal.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kivo {
namespace {

TEST(ChangeSignal, ObserverCancelledInDeliveryIsSkippedOneAddedWaitsForTheNext) {
    ChangeSignal<int> signal;
    std::vector<int> calls;
    Subscription second;
    Subscription added;
    Subscription first = signal.subscribe([&](int v) {
        calls.push_back(10 + v);
        second.cancel();
        if (!added.connected()) {
            added = signal.subscribe([&](int w) { calls.push_back(30 + w); });
        }
    });
    second = signal.subscribe([&](int v) { calls.push_back(20 + v); });

    signal.emit(1);
    EXPECT_EQ(calls, (std::vector<int>{11}));
    signal.emit(2);
    EXPECT_EQ(calls, (std::vector<int>{11, 12, 32}));
    EXPECT_EQ(signal.observerCount(), 2U);
}

TEST(ChangeSignal, EmittingAgainFromAnObserverDeliversTheNestedValueInOrder) {
    ChangeSignal<int> signal;
    std::vector<int> calls;
    Subscription sub = signal.subscribe([&](int v) {
        calls.push_back(v);
        if (v == 1) {
            signal.emit(2);
        }
    });
    signal.emit(1);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}

TEST(ChangeSignal, SubscriptionMayOutliveItsSignal) {
    auto signal = std::make_unique<ChangeSignal<>>();
    int calls = 0;
    Subscription sub = signal->subscribe([&] { ++calls; });
    signal->emit();
    signal.reset();
    EXPECT_FALSE(sub.connected());
    sub.cancel(); // must not touch the destroyed signal
    EXPECT_EQ(calls, 1);
}

TEST(ChangeSignal, AssigningASubscriptionCancelsTheOneItReplaces) {
    ChangeSignal<> signal;
    int a = 0;
    int b = 0;
    Subscription sub = signal.subscribe([&] { ++a; });
    sub = signal.subscribe([&] { ++b; });
    signal.emit();
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(signal.observerCount(), 1U);
}

} // namespace
} // namespace kivo
