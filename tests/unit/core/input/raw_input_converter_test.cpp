// Guards the conversion of raw device events into the controllers' records: axis choice, signs,
// scroll phases, the modifier flag rule, media keys, that every key the kernel has sounds as the
// kind it should, click counting and drags.

#include "core/input/RawInputConverter.h"
#include "core/model/KeyCodes.h"
#include "support/kivo_test/Fakes.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kivo {
namespace {

constexpr std::uint32_t kLeftShift = KEY_LEFTSHIFT;
constexpr std::uint32_t kRightShift = KEY_RIGHTSHIFT;
constexpr std::uint32_t kCapsLock = KEY_CAPSLOCK;
constexpr std::uint32_t kLeftCtrl = KEY_LEFTCTRL;
constexpr std::uint32_t kVolumeUp = KEY_VOLUMEUP;
constexpr std::uint32_t kSpace = KEY_SPACE;
constexpr std::uint32_t kBtnLeft = BTN_LEFT;
constexpr std::uint32_t kBtnRight = BTN_RIGHT;
constexpr std::uint32_t kBtnMiddle = BTN_MIDDLE;
constexpr std::uint32_t kBtnSide = BTN_SIDE;
constexpr std::uint32_t kBtnTouch = BTN_TOUCH;

class ConverterTest : public ::testing::Test {
protected:
    test::FakeClock clock;
    std::vector<ScrollEvent> scrolls;
    std::vector<InteractionEvent> interactions;
    ScrollCallback onScroll = [this](const ScrollEvent& e) { scrolls.push_back(e); };
    InteractionCallback onInteraction = [this](const InteractionEvent& e) {
        interactions.push_back(e);
    };
    RawInputConverter converter{clock, onScroll, onInteraction};

    void key(std::uint32_t code, int value, InputDeviceId device = 1) {
        converter.onKey({device, code, value});
    }
    void button(std::uint32_t code, bool pressed, InputDeviceId device = 2) {
        converter.onButton({device, code, pressed});
    }
    RawScroll finger(double vertical, double horizontal, bool stop = false) {
        return {3, ScrollSourceKind::finger, vertical, horizontal, 0.0, 0.0, stop};
    }
};

TEST_F(ConverterTest, DominantAxisPrefersAxisOneOnTiesAndChoosesLinesAndPointsApart) {
    struct Case {
        double v120Vertical, v120Horizontal, vertical, horizontal;
        double lineDelta, pixelDelta;
    };
    // Device values are positive for down / right; the records are positive for up / left.
    const Case cases[] = {
        {0, 360, 0, 45, -3, -45},    // axis 1 lines 0, axis 2 lines -3
        {-240, 240, -30, 30, 2, 30}, // 2 vs -2: axis 1 wins the tie
        {-120, 0, 4, -40, 1, 40},    // lines from axis 1, points from axis 2
        {0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        scrolls.clear();
        converter.onScroll({1, ScrollSourceKind::wheel, c.vertical, c.horizontal, c.v120Vertical,
                            c.v120Horizontal, false});
        ASSERT_EQ(scrolls.size(), 1U);
        EXPECT_DOUBLE_EQ(scrolls[0].pixelDelta, c.pixelDelta) << c.vertical << "," << c.horizontal;
        EXPECT_DOUBLE_EQ(scrolls[0].lineDelta, c.lineDelta);
        EXPECT_FALSE(scrolls[0].isContinuous);
        EXPECT_EQ(scrolls[0].phase, scroll_phase::none);
        EXPECT_DOUBLE_EQ(scrolls[0].timestamp, clock.now());
    }
}

TEST_F(ConverterTest, HighResolutionWheelGivesFractionalLines) {
    converter.onScroll({1, ScrollSourceKind::wheel, 3.75, 0, 30, 0, false});
    ASSERT_EQ(scrolls.size(), 1U);
    EXPECT_DOUBLE_EQ(scrolls[0].lineDelta, -0.25);
}

TEST_F(ConverterTest, FingerScrollBeginsChangesAndEndsOnTheStopEvent) {
    converter.onScroll(finger(0, 0));       // nothing moved yet: no event
    converter.onScroll(finger(-5, 1));      // began
    converter.onScroll(finger(-7, 0));      // changed
    converter.onScroll(finger(0, 0, true)); // ended
    converter.onScroll(finger(0, 0, true)); // the other axis' stop: nothing more ended
    converter.onScroll(finger(2, 0));       // a new sequence begins
    ASSERT_EQ(scrolls.size(), 4U);
    EXPECT_EQ(scrolls[0].phase, scroll_phase::began);
    EXPECT_DOUBLE_EQ(scrolls[0].pixelDelta, 5.0);
    EXPECT_DOUBLE_EQ(scrolls[0].lineDelta, 0.0);
    EXPECT_TRUE(scrolls[0].isContinuous);
    EXPECT_EQ(scrolls[1].phase, scroll_phase::changed);
    EXPECT_EQ(scrolls[2].phase, scroll_phase::ended);
    EXPECT_DOUBLE_EQ(scrolls[2].pixelDelta, 0.0);
    EXPECT_EQ(scrolls[3].phase, scroll_phase::began);
    EXPECT_DOUBLE_EQ(scrolls[3].pixelDelta, -2.0);
}

TEST_F(ConverterTest, ScrollSequencesArePerDeviceAndARemovedDeviceStartsAfresh) {
    converter.onScroll(finger(-5, 0));
    RawScroll other = finger(-1, 0);
    other.device = 9;
    converter.onScroll(other);
    converter.onDevice({3, false});
    converter.onDevice({3, true});
    converter.onScroll(finger(-5, 0));
    ASSERT_EQ(scrolls.size(), 3U);
    EXPECT_EQ(scrolls[0].phase, scroll_phase::began);
    EXPECT_EQ(scrolls[1].phase, scroll_phase::began);
    EXPECT_EQ(scrolls[2].phase, scroll_phase::began);
}

TEST_F(ConverterTest, ShiftPressCountsAndItsReleaseDoesNot) {
    key(kLeftShift, 1);
    key(kLeftShift, 2); // held: the kernel repeats it
    key(kLeftShift, 0);
    ASSERT_EQ(interactions.size(), 1U);
    EXPECT_EQ(interactions[0], InteractionEvent::specialKeyDown());
    EXPECT_EQ(converter.modifierFlags(), 0U);
}

TEST_F(ConverterTest, ReleasingOneOfTwoHeldShiftsCountsAsAPress) {
    key(kLeftShift, 1);
    key(kRightShift, 1);
    key(kLeftShift, 0); // right Shift still holds the flag
    key(kRightShift, 0);
    EXPECT_EQ(interactions.size(), 3U);
}

TEST_F(ConverterTest, ShiftOnOneKeyboardAndControlOnAnotherKeepTheirOwnFlags) {
    key(kLeftShift, 1, 1);
    key(kLeftCtrl, 1, 2);
    EXPECT_EQ(converter.modifierFlags(),
              modifierFlag(Modifier::shift) | modifierFlag(Modifier::control));
    converter.onDevice({1, false}); // unplugged with Shift down: its release never comes
    EXPECT_EQ(converter.modifierFlags(), modifierFlag(Modifier::control));
    key(kLeftCtrl, 0, 2);
    EXPECT_EQ(interactions.size(), 2U);
}

TEST_F(ConverterTest, EveryCapsLockPressCountsOnce) {
    for (int round = 0; round < 2; ++round) {
        key(kCapsLock, 1);
        key(kCapsLock, 0);
    }
    EXPECT_EQ(interactions.size(), 2U);
}

TEST_F(ConverterTest, MediaKeyPressCountsAndItsReleaseDoesNot) {
    key(kVolumeUp, 1);
    key(kVolumeUp, 0);
    ASSERT_EQ(interactions.size(), 1U);
    EXPECT_EQ(interactions[0], InteractionEvent::specialKeyDown());
}

TEST_F(ConverterTest, KeysGiveTheirEvdevCodesWithTheRepeatFlagAndTheirRelease) {
    key(kSpace, 1);
    key(kSpace, 2);
    key(kSpace, 0);
    key(KEY_KATAKANAHIRAGANA,
        1);              // no counterpart on other platforms' keyboards, a key all the same
    key(KEY_MAX + 1, 1); // beyond the key range: ignored
    key(KEY_MAX + 1, 0);
    key(KEY_RESERVED, 1);
    key(KEY_RESERVED, 0);
    const std::vector<InteractionEvent> expected = {
        InteractionEvent::keyDown(KEY_SPACE, false),
        InteractionEvent::keyDown(KEY_SPACE, true),
        InteractionEvent::keyUp(KEY_SPACE),
        InteractionEvent::keyDown(KEY_KATAKANAHIRAGANA, false),
    };
    EXPECT_EQ(interactions, expected);
}

// What a code sounds as, as the converter and the sound kind decide: what the interaction
// controller will play for its press.
enum class Heard { nothing, special, key, space, enter, back };

const char* toString(Heard heard) {
    constexpr const char* kNames[] = {"nothing", "special", "key", "space", "enter", "back"};
    return kNames[static_cast<int>(heard)];
}

Heard heardOnPress(std::uint32_t code) {
    test::FakeClock clock;
    std::vector<InteractionEvent> events;
    const ScrollCallback onScroll;
    const InteractionCallback onInteraction = [&](const InteractionEvent& e) {
        events.push_back(e);
    };
    RawInputConverter converter(clock, onScroll, onInteraction);
    converter.onKey({1, code, 1});
    converter.onKey({1, code, 0});
    if (events.empty()) {
        return Heard::nothing;
    }
    if (events[0].kind == InteractionEvent::Kind::specialKeyDown) {
        EXPECT_EQ(events.size(), 1U) << code; // a special key's release adds nothing
        return Heard::special;
    }
    // A typing key's release comes back as its keyUp.
    EXPECT_EQ(events.size(), 2U) << code;
    EXPECT_EQ(events.back(), InteractionEvent::keyUp(static_cast<KeyCode>(code))) << code;
    EXPECT_EQ(events[0], InteractionEvent::keyDown(static_cast<KeyCode>(code), false));
    switch (keySoundKind(events[0].keyCode)) {
    case KeySoundKind::key:
        return Heard::key;
    case KeySoundKind::space:
        return Heard::space;
    case KeySoundKind::enter:
        return Heard::enter;
    case KeySoundKind::back:
        return Heard::back;
    }
    return Heard::nothing;
}

// The kind every code should get, written with the kernel's own names.
Heard expectedOnPress(std::uint32_t code) {
    const auto within = [code](std::uint32_t first, std::uint32_t last) {
        return code >= first && code <= last;
    };
    if (within(BTN_MISC, KEY_OK - 1) || within(BTN_DPAD_UP, BTN_DPAD_RIGHT) ||
        within(BTN_TRIGGER_HAPPY, KEY_MAX)) {
        return Heard::nothing; // buttons: the pointer's button events carry them
    }
    switch (code) {
    case KEY_SPACE:
        return Heard::space;
    case KEY_ENTER:
    case KEY_KPENTER:
        return Heard::enter;
    case KEY_BACKSPACE:
        return Heard::back;
    case KEY_LEFTCTRL:
    case KEY_RIGHTCTRL:
    case KEY_LEFTSHIFT:
    case KEY_RIGHTSHIFT:
    case KEY_LEFTALT:
    case KEY_RIGHTALT:
    case KEY_LEFTMETA:
    case KEY_RIGHTMETA:
    case KEY_FN:
    case KEY_CAPSLOCK:
        return Heard::special; // modifiers and the lock
    // The typing keys among the media keys' codes: keypad, national and function keys.
    case KEY_KPEQUAL:
    case KEY_KPPLUSMINUS:
    case KEY_PAUSE:
    case KEY_KPCOMMA:
    case KEY_HANGEUL:
    case KEY_HANJA:
    case KEY_YEN:
    case KEY_COMPOSE:
    case KEY_HELP:
    case KEY_MENU:
    case KEY_KPLEFTPAREN:
    case KEY_KPRIGHTPAREN:
        return Heard::key;
    default:
        break;
    }
    if (within(KEY_F13, KEY_F24)) {
        return Heard::key;
    }
    // The main block (Esc … Macro: letters, digits, keypad, navigation, the Japanese keys) is
    // typing; from Mute on, the media and special-function keys.
    return code < KEY_MUTE ? Heard::key : Heard::special;
}

TEST(EveryKey, SoundsAsItsKindFromEscToTheLastCode) {
    std::map<Heard, int> counts;
    for (std::uint32_t code = KEY_ESC; code <= KEY_MAX; ++code) {
        const Heard heard = heardOnPress(code);
        EXPECT_EQ(toString(heard), std::string(toString(expectedOnPress(code)))) << "code " << code;
        ++counts[heard];
    }
    // The keys whose sound differs, and every other code that is not a button, sound.
    EXPECT_EQ(counts[Heard::space], 1);
    EXPECT_EQ(counts[Heard::enter], 2);
    EXPECT_EQ(counts[Heard::back], 1);
    EXPECT_EQ(counts[Heard::nothing], (KEY_OK - BTN_MISC) + (BTN_DPAD_RIGHT - BTN_DPAD_UP + 1) +
                                          (KEY_MAX - BTN_TRIGGER_HAPPY + 1));
}

TEST_F(ConverterTest, RepeatsFollowTheKeysRole) {
    // A held typing key repeats as a repeat, a held media key as presses, a held modifier not.
    for (const std::uint32_t code : {KEY_A, KEY_VOLUMEDOWN, KEY_LEFTALT, KEY_CAPSLOCK}) {
        key(code, 1);
        key(code, 2);
        key(code, 2);
        key(code, 0);
    }
    using E = InteractionEvent;
    const std::vector<InteractionEvent> expected = {
        E::keyDown(KEY_A, false), E::keyDown(KEY_A, true), E::keyDown(KEY_A, true), // A
        E::keyUp(KEY_A),                                                            //
        E::specialKeyDown(),      E::specialKeyDown(),     E::specialKeyDown(),     // volume
        E::specialKeyDown(),                                                        // Alt
        E::specialKeyDown(),                                                        // Caps Lock
    };
    EXPECT_EQ(interactions, expected);
}

// `event` as the converter stamps a button event after the pointer moved `dx` pixels from the
// middle of the assumed desktop.
InteractionEvent movedBy(InteractionEvent event, double dx) {
    event.screenX = 0.5 + dx / RawInputConverter::kAssumedScreenWidth;
    return event;
}

TEST_F(ConverterTest, DoubleClickCountsUpAndSlowOrDistantPressesStartAgain) {
    button(kBtnLeft, true);
    button(kBtnLeft, false);
    clock.advance(0.3);
    button(kBtnLeft, true);
    button(kBtnLeft, false);
    clock.advance(0.41); // too slow
    button(kBtnLeft, true);
    button(kBtnLeft, false);
    clock.advance(0.1);
    converter.onMotion({2, 6.0, 0.0}); // too far
    button(kBtnLeft, true);
    const std::vector<InteractionEvent> expected = {
        InteractionEvent::leftMouseDown(1),
        InteractionEvent::leftMouseUp(),
        InteractionEvent::leftMouseDown(2),
        InteractionEvent::leftMouseUp(),
        InteractionEvent::leftMouseDown(1),
        InteractionEvent::leftMouseUp(),
        movedBy(InteractionEvent::leftMouseDown(1), 6.0),
    };
    EXPECT_EQ(interactions, expected);
}

TEST_F(ConverterTest, ADifferentButtonBreaksTheClickCount) {
    button(kBtnLeft, true);
    button(kBtnLeft, false);
    button(kBtnRight, true);
    button(kBtnRight, false);
    button(kBtnLeft, true);
    ASSERT_EQ(interactions.size(), 4U);
    EXPECT_EQ(interactions[3], InteractionEvent::leftMouseDown(1));
}

TEST_F(ConverterTest, RightButtonDragGivesOnlyTheRightPress) {
    button(kBtnRight, true);
    converter.onMotion({2, 5.0, 3.0});
    converter.onMotion({2, 5.0, 3.0});
    button(kBtnRight, false);
    EXPECT_EQ(interactions, std::vector<InteractionEvent>{InteractionEvent::rightMouseDown()});
}

TEST_F(ConverterTest, LeftDragReportsMovementUntilRelease) {
    converter.onMotion({2, 1.0, 1.0}); // no button: no drag
    button(kBtnLeft, true);
    converter.onMotion({2, 4.0, -2.5});
    button(kBtnLeft, false);
    converter.onMotion({2, 4.0, 0.0});
    const std::vector<InteractionEvent> expected = {
        movedBy(InteractionEvent::leftMouseDown(1), 1.0),
        InteractionEvent::mouseDragged(4.0, -2.5),
        movedBy(InteractionEvent::leftMouseUp(), 5.0),
    };
    EXPECT_EQ(interactions, expected);
}

TEST_F(ConverterTest, OtherMouseButtonsArePressesOnlyAndNonMouseButtonsAreIgnored) {
    button(kBtnMiddle, true);
    button(kBtnMiddle, false);
    button(kBtnSide, true);
    button(kBtnTouch, true); // a touchpad's touch bit is not a mouse button
    const std::vector<InteractionEvent> expected = {InteractionEvent::otherMouseDown(),
                                                    InteractionEvent::otherMouseDown()};
    EXPECT_EQ(interactions, expected);
}

TEST_F(ConverterTest, MissingCallbacksDropEventsButKeepState) {
    // The converter holds its callbacks by reference: events arriving while they are empty are
    // dropped, yet what they changed (modifiers, a scroll sequence, a click count) carries on
    // into the events delivered once the callbacks are set.
    ScrollCallback scrollTo;
    InteractionCallback interactTo;
    RawInputConverter bare(clock, scrollTo, interactTo);
    bare.onScroll(finger(-5, 0)); // begins a sequence nobody hears
    bare.onKey({1, kLeftShift, 1});
    bare.onButton({2, kBtnLeft, true});
    bare.onButton({2, kBtnLeft, false});
    EXPECT_EQ(bare.modifierFlags(), modifierFlag(Modifier::shift));

    std::vector<ScrollEvent> heardScrolls;
    std::vector<InteractionEvent> heard;
    scrollTo = [&](const ScrollEvent& e) { heardScrolls.push_back(e); };
    interactTo = [&](const InteractionEvent& e) { heard.push_back(e); };
    clock.advance(0.1);
    bare.onScroll(finger(-3, 0));
    bare.onButton({2, kBtnLeft, true});
    ASSERT_EQ(heardScrolls.size(), 1U);
    EXPECT_EQ(heardScrolls[0].phase, scroll_phase::changed); // the dropped event began it
    EXPECT_EQ(heard, std::vector<InteractionEvent>{InteractionEvent::leftMouseDown(2)});
}

TEST_F(ConverterTest, RelativeMotionScalesByDesktopWidthUntilAnAbsoluteReport) {
    converter.setDesktopWidth(3840.0);
    converter.setDesktopWidth(-1.0); // ignored
    converter.setDesktopWidth(std::nan(""));
    converter.onMotion({2, 384.0, 0.0});
    button(kBtnRight, true);
    converter.onPointerPosition({1000.0, 2000.0});
    converter.onMotion({2, 200.0, 0.0}); // now in the reported desktop's pixels
    button(kBtnRight, true);
    ASSERT_EQ(interactions.size(), 2U);
    EXPECT_DOUBLE_EQ(interactions[0].screenX, 0.6);
    EXPECT_DOUBLE_EQ(interactions[1].screenX, 0.6);
}

TEST_F(ConverterTest, ButtonEventsCarryThePointersPlaceAcrossTheDesktop) {
    struct Step {
        const char* what;
        std::optional<RawPointerPosition> absolute;
        double dx;
        double expected; // screenX of the press that follows
    };
    const Step steps[] = {
        {"relative only: starts in the middle", std::nullopt, 0.0, 0.5},
        {"relative motion moves it", std::nullopt, -480.0, 0.25},
        {"held at the left edge", std::nullopt, -5000.0, 0.0},
        {"back from the edge at once", std::nullopt, 192.0, 0.1},
        {"an absolute report replaces it", RawPointerPosition{3000.0, 4000.0}, 0.0, 0.75},
        {"relative motion in that desktop's width", std::nullopt, 400.0, 0.85},
        {"held at the right edge", std::nullopt, 9000.0, 1.0},
        {"a report without a width is ignored", RawPointerPosition{10.0, 0.0}, 0.0, 1.0},
        {"a non-finite report is ignored", RawPointerPosition{std::nan(""), 4000.0}, 0.0, 1.0},
        {"a place outside the desktop is held inside", RawPointerPosition{-50.0, 4000.0}, 0.0, 0.0},
    };
    for (const Step& step : steps) {
        if (step.absolute) {
            converter.onPointerPosition(*step.absolute);
        }
        converter.onMotion({2, step.dx, 0.0});
        interactions.clear();
        button(kBtnRight, true);
        button(kBtnRight, false);
        ASSERT_EQ(interactions.size(), 1U) << step.what;
        EXPECT_DOUBLE_EQ(interactions[0].screenX, step.expected) << step.what;
    }
    // Keys carry no place.
    interactions.clear();
    converter.onKey({1, 30, 1});
    ASSERT_EQ(interactions.size(), 1U);
    EXPECT_EQ(interactions[0].screenX, 0.5);
}

} // namespace
} // namespace kivo
