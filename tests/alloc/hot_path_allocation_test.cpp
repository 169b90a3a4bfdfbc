// Guards the input thread's hot paths against heap allocation: a scroll event without a detent,
// a drag move below 40 points, and every input while it is quiet (the quiet word read on each
// event) must not allocate (an allocation there can stall the input thread long enough for the
// system to drop events).
#include "AllocationCounter.h"
#include "core/feedback/GestureController.h"
#include "core/feedback/InteractionController.h"
#include "core/feedback/ScrollController.h"
#include "core/ports/InputDetector.h"
#include "core/quiet/QuietState.h"
#include "unit/core/feedback/FeedbackRig.h"

#include <gtest/gtest.h>

#include <new>

namespace kivo {
namespace {

using test::FeedbackRig;

TEST(HotPathAllocation, TheCounterSeesEveryFormOfNew) {
    struct alignas(64) CacheLine {
        char bytes[64];
    };
    test::CountAllocations scope;
    // Stored through volatiles so the optimiser cannot drop the pairs. Plain, array, nothrow,
    // and the over-aligned forms a type declared alignas(64) uses.
    void* volatile plain = ::operator new(16);
    ::operator delete(plain);
    char* volatile array = new char[16];
    delete[] array;
    void* volatile nothrow = ::operator new(16, std::nothrow);
    ::operator delete(nothrow);
    CacheLine* volatile aligned = new CacheLine;
    delete aligned;
    CacheLine* volatile alignedArray = new CacheLine[2];
    delete[] alignedArray;
    void* volatile alignedNothrow = ::operator new (16, std::align_val_t{64}, std::nothrow);
    ::operator delete (alignedNothrow, std::align_val_t{64});
    EXPECT_EQ(scope.count(), 6);
}

TEST(HotPathAllocation, ScrollEventWithoutDetentAllocatesNothing) {
    FeedbackRig rig;
    ScrollController controller(DetentEngine{}, rig.player, rig.haptics, rig.settings);
    // The handler the pipeline installs on the detector, called as the input thread calls it.
    const ScrollCallback onScroll = [&controller](const ScrollEvent& e) { controller.handle(e); };
    // Slow trackpad motion, 1 point per event at 120 Hz: never reaches a detent distance.
    long total = 0;
    {
        test::CountAllocations scope;
        for (int i = 0; i < 30; ++i) {
            const double t = 1000.0 + i / 120.0;
            onScroll({t, 0.0, 1.0, true, i == 0 ? 1 : 2, 0});
        }
        total = scope.count();
    }
    EXPECT_EQ(total, 0);
    EXPECT_TRUE(rig.player.calls().empty()); // the path really had no detent
    EXPECT_DOUBLE_EQ(controller.detent().accumulated(), 30.0);
}

TEST(HotPathAllocation, ScrollEventWithFeedbackOffAllocatesNothing) {
    FeedbackRig rig;
    rig.change([](SoundSettings& s) { s.scrollEnabled = s.scrollHaptics = false; });
    ScrollController controller(DetentEngine{}, rig.player, rig.haptics, rig.settings);
    const ScrollCallback onScroll = [&controller](const ScrollEvent& e) { controller.handle(e); };
    test::CountAllocations scope;
    onScroll({1000.0, 0.0, 400.0, true, 2, 0});
    EXPECT_EQ(scope.count(), 0);
}

TEST(HotPathAllocation, DragMoveBelowFortyPointsAllocatesNothing) {
    FeedbackRig rig;
    Random random(1);
    InteractionController controller(rig.player, rig.haptics, rig.settings, random);
    controller.handle(InteractionEvent::mouseDragged(0.0, 0.0)); // drag start
    long total = 0;
    {
        test::CountAllocations scope;
        for (int i = 0; i < 39; ++i) {
            controller.handle(InteractionEvent::mouseDragged(0.6, 0.8));
        }
        total = scope.count();
    }
    EXPECT_EQ(total, 0);
    EXPECT_NEAR(controller.dragTravel(), 39.0, 1e-9);
}

TEST(HotPathAllocation, EveryInputWhileQuietAllocatesNothing) {
    FeedbackRig rig;
    Random random(1);
    QuietState quiet(rig.player);
    InteractionController interaction(rig.player, rig.haptics, rig.settings, random, nullptr,
                                      quiet.word());
    ScrollController scroll(DetentEngine{}, rig.player, rig.haptics, rig.settings, quiet.word());
    GestureController gestures(rig.clock, rig.player, rig.haptics, rig.settings, quiet.word());
    interaction.handle(InteractionEvent::mouseDragged(0.0, 0.0)); // a drag held into the quiet
    quiet.report(QuietReason::screenLocked, QuietScope::everything());
    // The first event after the change stops the held ambience (the recording fake allocates
    // for that call; the real player does not): outside the count.
    interaction.handle(InteractionEvent::mouseDragged(1.0, 0.0));
    rig.player.clear();
    const std::size_t pulsesBefore = rig.pulses();
    long total = 0;
    {
        test::CountAllocations scope;
        for (int i = 0; i < 20; ++i) {
            rig.clock.advance(0.1);
            interaction.handle(InteractionEvent::mouseDragged(30.0, 40.0)); // a pulse's worth
            interaction.handle(InteractionEvent::keyDown(30, i % 2 == 1));
            interaction.handle(InteractionEvent::keyUp(30));
            interaction.handle(InteractionEvent::specialKeyDown());
            interaction.handle(InteractionEvent::rightMouseDown());
            scroll.handle({rig.clock.now(), 0.0, 400.0, true, 2, 0}); // a detent's worth
            gestures.handle(GestureDirection::up);
            gestures.progressTick();
        }
        total = scope.count();
    }
    EXPECT_EQ(total, 0);
    EXPECT_EQ(rig.pulses(), pulsesBefore);
    EXPECT_TRUE(rig.player.calls().empty()); // the path really was quiet
}

} // namespace
} // namespace kivo
