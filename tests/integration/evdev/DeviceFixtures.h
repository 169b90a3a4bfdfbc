#pragma once

// Descriptor tables of the stand-in devices: realistic enough that libinput classifies them
// as what they pretend to be (ranges and resolutions of a laptop touchpad, udev's tags).

#include "FakeInputNodes.h"

#include <linux/input.h>

namespace kivo::test {

// A clickpad of 100 x 66 mm at 30 units/mm with five slots (an internal PS/2 pad).
inline FakeDeviceDescriptor touchpadDescriptor(int slots = 5) {
    FakeDeviceDescriptor d;
    d.name = "Kivo Test Touchpad";
    d.bustype = BUS_I8042;
    d.vendor = 0x0002;
    d.product = 0x0007;
    d.properties = {INPUT_PROP_POINTER, INPUT_PROP_BUTTONPAD};
    d.codes = {{EV_KEY, BTN_LEFT},           {EV_KEY, BTN_TOOL_FINGER},
               {EV_KEY, BTN_TOOL_DOUBLETAP}, {EV_KEY, BTN_TOOL_TRIPLETAP},
               {EV_KEY, BTN_TOOL_QUADTAP},   {EV_KEY, BTN_TOOL_QUINTTAP},
               {EV_KEY, BTN_TOUCH}};
    d.axes = {{ABS_X, 0, 3000, 30, 0},
              {ABS_Y, 0, 2000, 30, 0},
              {ABS_MT_POSITION_X, 0, 3000, 30, 0},
              {ABS_MT_POSITION_Y, 0, 2000, 30, 0},
              {ABS_MT_TRACKING_ID, 0, 65535, 0, 0},
              {ABS_MT_TOOL_TYPE, 0, MT_TOOL_MAX, 0, 0}};
    d.slots = slots;
    d.udevProperties = {{"ID_INPUT", "1"}, {"ID_INPUT_TOUCHPAD", "1"}};
    return d;
}

// A USB keyboard with the keys the tests press.
inline FakeDeviceDescriptor keyboardDescriptor() {
    FakeDeviceDescriptor d;
    d.name = "Kivo Test Keyboard";
    d.bustype = BUS_USB;
    d.vendor = 0x1111;
    d.product = 0x2222;
    for (unsigned code : {KEY_ESC, KEY_A, KEY_S, KEY_D, KEY_SPACE, KEY_ENTER, KEY_BACKSPACE,
                          KEY_LEFTSHIFT, KEY_RIGHTSHIFT, KEY_CAPSLOCK, KEY_VOLUMEUP}) {
        d.codes.emplace_back(EV_KEY, code);
    }
    d.codes.emplace_back(EV_REP, REP_DELAY);
    d.udevProperties = {{"ID_INPUT", "1"}, {"ID_INPUT_KEY", "1"}, {"ID_INPUT_KEYBOARD", "1"}};
    return d;
}

// A USB wheel mouse with a high-resolution wheel (120 units per notch).
inline FakeDeviceDescriptor mouseDescriptor() {
    FakeDeviceDescriptor d;
    d.name = "Kivo Test Mouse";
    d.bustype = BUS_USB;
    d.vendor = 0x3333;
    d.product = 0x4444;
    d.codes = {{EV_KEY, BTN_LEFT},
               {EV_KEY, BTN_RIGHT},
               {EV_KEY, BTN_MIDDLE},
               {EV_REL, REL_X},
               {EV_REL, REL_Y},
               {EV_REL, REL_WHEEL},
               {EV_REL, REL_HWHEEL},
               {EV_REL, REL_WHEEL_HI_RES},
               {EV_REL, REL_HWHEEL_HI_RES}};
    d.udevProperties = {{"ID_INPUT", "1"}, {"ID_INPUT_MOUSE", "1"}};
    return d;
}

} // namespace kivo::test
