// Guards where the controllers ask each sound to sit: a key by its place across the keyboard
// (left edge keys left, right edge keys right), a click, right click and drag where the pointer
// is on the screen, a swoosh moving across in its swipe's direction, ticks in the middle.
#include "FeedbackRig.h"
#include "core/feedback/GestureController.h"
#include "core/feedback/InteractionController.h"
#include "core/model/KeyboardPosition.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

namespace kivo {
namespace {

using test::FeedbackRig;
using Event = InteractionEvent;
using Call = test::RecordingSoundPlayer::Call;

Event atScreen(Event event, double x) {
    event.screenX = x;
    return event;
}

struct PlacementFixture : ::testing::Test {
    FeedbackRig rig;
    Random random{42};
    InteractionController controller{rig.player, rig.haptics, rig.settings, random};

    void send(const Event& event) {
        rig.clock.advance(0.05);
        controller.handle(event);
    }
    std::vector<Call> plays() const { return rig.player.plays(); }
};

TEST_F(PlacementFixture, KeysSitWhereTheyAreOnTheKeyboard) {
    send(Event::keyDown(KEY_GRAVE, false));
    send(Event::keyDown(KEY_BACKSPACE, false));
    send(Event::specialKeyDown());
    const auto p = plays();
    ASSERT_EQ(p.size(), 3U);
    EXPECT_EQ(p[0].placement, Placement::at(keyboardPosition(KEY_GRAVE)));
    EXPECT_LT(p[0].placement.from, -0.9F);
    EXPECT_EQ(p[1].placement, Placement::at(keyboardPosition(KEY_BACKSPACE)));
    EXPECT_GT(p[1].placement.from, 0.85F);
    EXPECT_EQ(p[2].placement, Placement::at(0.0F));
}

TEST_F(PlacementFixture, MouseAndDragSoundsSitWhereThePointerIs) {
    send(atScreen(Event::rightMouseDown(), 0.0));
    send(atScreen(Event::otherMouseDown(), 1.0));
    send(atScreen(Event::leftMouseDown(1), 0.25));
    send(Event::mouseDragged(30.0, 0.0)); // drag moves carry no place: it began at 0.25
    send(atScreen(Event::leftMouseUp(), 0.75));
    const auto calls = rig.player.calls();
    std::vector<std::pair<std::string, Placement>> placed;
    for (const Call& call : calls) {
        if (call.op != Call::Op::stopDragLoop) {
            placed.emplace_back(call.name, call.placement);
        }
    }
    ASSERT_GE(placed.size(), 6U);
    EXPECT_EQ(placed[0].second, Placement::at(-1.0F)); // right click at the left edge
    EXPECT_EQ(placed[1].second, Placement::at(1.0F));  // other button at the right edge
    EXPECT_EQ(placed[2].second, Placement::at(-0.5F)); // the click that starts the drag
    int dragSounds = 0;
    for (const auto& [name, placement] : placed) {
        if (name == "drag_loop" || name == "drag_start") {
            ++dragSounds;
            EXPECT_EQ(placement, Placement::at(-0.5F)) << name;
        } else if (name == "drag_drop") {
            ++dragSounds;
            EXPECT_EQ(placement, Placement::at(0.5F)) << name;
        } else if (name.starts_with("__tick_")) {
            EXPECT_EQ(placement, Placement::at(0.0F)) << name; // ticks sit in the middle
        }
    }
    EXPECT_EQ(dragSounds, 3); // the ambience, the start and the drop
}

TEST(SwooshPlacement, SidewaysSwipesMoveAcrossInTheirDirection) {
    FeedbackRig rig;
    GestureController swipes(rig.clock, rig.player, rig.haptics, rig.settings);
    const std::pair<GestureDirection, Placement> cases[] = {
        {GestureDirection::left, Placement::moving(0.8F, -0.8F)},
        {GestureDirection::right, Placement::moving(-0.8F, 0.8F)},
        {GestureDirection::up, Placement::at(0.0F)},
        {GestureDirection::down, Placement::at(0.0F)},
    };
    for (const auto& [direction, expected] : cases) {
        rig.player.clear();
        rig.clock.advance(1.0);
        swipes.handle(direction);
        const auto plays = rig.player.plays();
        ASSERT_FALSE(plays.empty());
        EXPECT_EQ(plays.front().category, SoundCategory::gesture);
        EXPECT_EQ(plays.front().placement, expected) << caseIndex(direction);
    }
}

} // namespace
} // namespace kivo
