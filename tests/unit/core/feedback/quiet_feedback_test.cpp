// Guards what the controllers do with the quiet word: each kind it silences makes no sound or no
// pulse while every other kind sounds, a reason that ends leaves everything as it was before it
// (a held drag gets its ambience back without a start sound, a drop during the quiet is never
// played later, detents keep their spacing), and sound is back on the first event after it.
#include "FeedbackRig.h"
#include "core/feedback/GestureController.h"
#include "core/feedback/InteractionController.h"
#include "core/feedback/ScrollController.h"
#include "core/quiet/QuietState.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <string>
#include <vector>

namespace kivo {
namespace {

using test::FeedbackRig;
using Event = InteractionEvent;

// Every controller over one rig and one quiet state, as the pipeline wires them.
struct QuietRig : ::testing::Test {
    FeedbackRig rig;
    QuietState quiet{rig.player};
    Random random{7};
    InteractionController interaction{rig.player, rig.haptics, rig.settings,
                                      random,     nullptr,     quiet.word()};
    ScrollController scroll{DetentEngine{}, rig.player, rig.haptics, rig.settings, quiet.word()};
    GestureController gestures{rig.clock, rig.player, rig.haptics, rig.settings, quiet.word()};

    // Each input 0.2 s after the previous one: the pulse limit and the swipe spacing never
    // drop anything a test does not mean to.
    void send(const Event& event) {
        rig.clock.advance(0.2);
        interaction.handle(event);
    }
    void fling() {
        rig.clock.advance(0.2);
        scroll.handle({rig.clock.now(), 0.0, 400.0, true, scroll_phase::changed, 0});
    }
    void swipe() {
        rig.clock.advance(0.2);
        gestures.handle(GestureDirection::left);
    }
    void lock() { quiet.report(QuietReason::screenLocked, QuietScope::everything()); }
    void unlock() { quiet.clear(QuietReason::screenLocked); }

    // What one input of each kind produces now: the sound categories played, in order, and the
    // number of pulses.
    struct Output {
        std::vector<SoundCategory> sounds;
        std::size_t pulses;
    };
    Output oneOfEach() {
        rig.player.clear();
        const std::size_t before = rig.pulses();
        send(Event::keyDown(KEY_A, false));
        send(Event::rightMouseDown());
        send(Event::leftMouseDown(1));
        send(Event::mouseDragged(1.0, 0.0));
        send(Event::leftMouseUp());
        fling();
        swipe();
        Output out{{}, rig.pulses() - before};
        for (const auto& play : rig.player.plays()) {
            out.sounds.push_back(play.category);
        }
        return out;
    }
};

using Cat = SoundCategory;

TEST_F(QuietRig, EachScopeSilencesExactlyItsKinds) {
    // Without quiet: key, right click, click, drag start + tick, drop + tick, detent, swoosh +
    // tick; a pulse for each of the seven that pulse (key haptics are on in the rig).
    const Output open = oneOfEach();
    const std::vector<Cat> all = {Cat::typing,     Cat::mouse,     Cat::mouse,      Cat::drag,
                                  Cat::hapticTick, Cat::drag,      Cat::hapticTick, Cat::scroll,
                                  Cat::gesture,    Cat::hapticTick};
    ASSERT_EQ(open.sounds, all);
    ASSERT_EQ(open.pulses, 7U);

    struct Case {
        const char* name;
        QuietScope scope;
        std::vector<Cat> sounds;
        std::size_t pulses;
    };
    const std::vector<Case> cases = {
        {"everything", QuietScope::everything(), {}, 0},
        {"typing",
         QuietScope::of({QuietTarget::typing}),
         {Cat::mouse, Cat::mouse, Cat::drag, Cat::hapticTick, Cat::drag, Cat::hapticTick,
          Cat::scroll, Cat::gesture, Cat::hapticTick},
         6},
        {"scroll",
         QuietScope::of({QuietTarget::scroll}),
         {Cat::typing, Cat::mouse, Cat::mouse, Cat::drag, Cat::hapticTick, Cat::drag,
          Cat::hapticTick, Cat::gesture, Cat::hapticTick},
         6},
        {"mouse and drag",
         QuietScope::of({QuietTarget::mouse, QuietTarget::drag}),
         {Cat::typing, Cat::scroll, Cat::gesture, Cat::hapticTick},
         3},
        {"gestures",
         QuietScope::of({QuietTarget::gesture}),
         {Cat::typing, Cat::mouse, Cat::mouse, Cat::drag, Cat::hapticTick, Cat::drag,
          Cat::hapticTick, Cat::scroll},
         6},
        // Sounds only (the output is not the one wanted): every pulse stays, without its tick.
        {"all sounds", QuietScope::allSounds(), {}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quiet.report(QuietReason::application, c.scope, "Editor");
        const Output shut = oneOfEach();
        EXPECT_EQ(shut.sounds, c.sounds);
        EXPECT_EQ(shut.pulses, c.pulses);
        quiet.clear(QuietReason::application);
        // Back on the first event after the reason ended.
        const Output again = oneOfEach();
        EXPECT_EQ(again.sounds, all);
        EXPECT_EQ(again.pulses, 7U);
    }
}

TEST_F(QuietRig, ADragHeldThroughTheQuietGetsItsAmbienceBackWithoutAStartSound) {
    send(Event::leftMouseDown(1));
    send(Event::mouseDragged(1.0, 0.0));
    ASSERT_EQ(interaction.dragAmbience(), DragAmbience::playing);
    rig.player.clear();

    lock(); // stops the loop at once, from the main thread, before the pointer moves again
    EXPECT_EQ(rig.callNames(), (std::vector<std::string>{"stop"}));
    const std::size_t pulsesBefore = rig.pulses();
    for (int i = 0; i < 10; ++i) { // 100 points: two drag pulses' worth, all silent
        send(Event::mouseDragged(10.0, 0.0));
    }
    EXPECT_EQ(interaction.dragAmbience(), DragAmbience::held);
    EXPECT_EQ(interaction.dragState(), DragState::dragging);
    EXPECT_EQ(rig.pulses(), pulsesBefore);
    EXPECT_EQ(rig.callNames(), (std::vector<std::string>{"stop", "stop"})); // the controller's own

    unlock();
    rig.player.clear();
    send(Event::mouseDragged(1.0, 0.0));
    EXPECT_EQ(rig.callNames(), (std::vector<std::string>{"start:drag_loop"}));
    EXPECT_EQ(interaction.dragAmbience(), DragAmbience::playing);
    send(Event::leftMouseUp());
    EXPECT_EQ(rig.callNames(), (std::vector<std::string>{"start:drag_loop", "stop", "drag_drop",
                                                         "__tick_metallic"}));
}

TEST_F(QuietRig, ADropDuringTheQuietIsNeverPlayedLater) {
    send(Event::leftMouseDown(1));
    send(Event::mouseDragged(1.0, 0.0));
    lock();
    send(Event::mouseDragged(5.0, 0.0));
    send(Event::leftMouseUp());
    EXPECT_EQ(interaction.dragState(), DragState::idle);
    EXPECT_EQ(interaction.dragAmbience(), DragAmbience::off);
    unlock();
    rig.player.clear();
    send(Event::keyDown(KEY_A, false));
    send(Event::mouseDragged(1.0, 0.0)); // a new drag, with its own start
    const auto names = rig.callNames();
    ASSERT_EQ(names.size(), 4U);
    EXPECT_EQ(names[1], "start:drag_loop");
    EXPECT_EQ(names[2], "drag_start");
    for (const auto& name : names) {
        EXPECT_NE(name, "drag_drop");
    }
}

TEST_F(QuietRig, ADragBegunDuringTheQuietSoundsOnceItEnds) {
    lock();
    send(Event::leftMouseDown(1));
    send(Event::mouseDragged(1.0, 0.0));
    EXPECT_EQ(interaction.dragAmbience(), DragAmbience::held);
    EXPECT_TRUE(rig.player.plays().empty());
    unlock();
    rig.player.clear();
    send(Event::mouseDragged(1.0, 0.0));
    send(Event::leftMouseUp());
    EXPECT_EQ(rig.callNames(), (std::vector<std::string>{"start:drag_loop", "stop", "drag_drop",
                                                         "__tick_metallic"}));
}

TEST_F(QuietRig, DragSoundsSwitchedOffDuringTheQuietStayOff) {
    send(Event::mouseDragged(1.0, 0.0));
    lock();
    rig.change([](SoundSettings& s) { s.dragEnabled = false; });
    send(Event::mouseDragged(1.0, 0.0));
    unlock();
    rig.player.clear();
    send(Event::mouseDragged(1.0, 0.0));
    EXPECT_TRUE(rig.callNames().empty());
    EXPECT_EQ(interaction.dragAmbience(), DragAmbience::off);
}

// A player whose loop start is where the main thread reports the lock: the word changes
// between the controller's read of it and its start of the ambience.
class LockingPlayer final : public SoundPlayer {
public:
    explicit LockingPlayer(test::RecordingSoundPlayer& record) : record_(record) {}
    QuietState* lockOnStart = nullptr;
    void play(std::string_view n, SoundCategory c, float v, float g, Placement p,
              Voicing voicing) override {
        record_.play(n, c, v, g, p, voicing);
    }
    void startDragLoop(std::string_view n, float v, Placement p) override {
        record_.startDragLoop(n, v, p);
        if (lockOnStart != nullptr) {
            lockOnStart->report(QuietReason::screenLocked, QuietScope::everything());
        }
    }
    void stopDragLoop() override { record_.stopDragLoop(); }

private:
    test::RecordingSoundPlayer& record_;
};

TEST_F(QuietRig, AQuietThatBeginsWhileTheAmbienceStartsStillStopsIt) {
    LockingPlayer player(rig.player);
    QuietState racing(player);
    InteractionController controller(player, rig.haptics, rig.settings, random, nullptr,
                                     racing.word());
    player.lockOnStart = &racing;
    controller.handle(Event::mouseDragged(1.0, 0.0));
    // start (the word was read before the lock), the lock's own stop, the controller's stop on
    // seeing the new word right after starting; the rest of the event is quiet.
    EXPECT_EQ(rig.callNames(), (std::vector<std::string>{"start:drag_loop", "stop", "stop"}));
    EXPECT_EQ(controller.dragAmbience(), DragAmbience::held);
    EXPECT_EQ(rig.pulses(), 0U);
}

TEST_F(QuietRig, DetentsKeepTheirSpacingThroughTheQuiet) {
    // Slow scrolling, 30 points a step: with and without a quiet in the middle the detents
    // fall on the same steps once it is over.
    auto detentSteps = [](bool quietInTheMiddle) {
        FeedbackRig local;
        QuietState state(local.player);
        ScrollController controller(DetentEngine{}, local.player, local.haptics, local.settings,
                                    state.word());
        std::vector<int> steps;
        for (int i = 0; i < 40; ++i) {
            if (quietInTheMiddle && i == 10) {
                state.report(QuietReason::game, QuietScope::everything());
            }
            if (quietInTheMiddle && i == 20) {
                state.clear(QuietReason::game);
            }
            local.clock.advance(0.1);
            const std::size_t before = local.player.plays().size();
            controller.handle({local.clock.now(), 0.0, 30.0, true, scroll_phase::changed, 0});
            if (local.player.plays().size() > before) {
                steps.push_back(i);
            }
        }
        return steps;
    };
    const std::vector<int> plain = detentSteps(false);
    std::vector<int> expected;
    for (int step : plain) {
        if (step < 10 || step >= 20) {
            expected.push_back(step);
        }
    }
    ASSERT_GT(expected.size(), plain.size() / 2);
    EXPECT_EQ(detentSteps(true), expected);
}

} // namespace
} // namespace kivo
