#pragma once

// Multitouch protocol B event snippets for the stand-in touchpad.

#include "FakeInputNodes.h"

#include <linux/input.h>

#include <vector>

namespace kivo::test::touch {

inline std::vector<FakeEvent> down(int slot, int trackingId, int x, int y,
                                   int tool = MT_TOOL_FINGER) {
    return {{EV_ABS, ABS_MT_SLOT, slot},
            {EV_ABS, ABS_MT_TRACKING_ID, trackingId},
            {EV_ABS, ABS_MT_TOOL_TYPE, tool},
            {EV_ABS, ABS_MT_POSITION_X, x},
            {EV_ABS, ABS_MT_POSITION_Y, y}};
}

inline std::vector<FakeEvent> move(int slot, int x, int y) {
    return {{EV_ABS, ABS_MT_SLOT, slot},
            {EV_ABS, ABS_MT_POSITION_X, x},
            {EV_ABS, ABS_MT_POSITION_Y, y}};
}

inline std::vector<FakeEvent> up(int slot) {
    return {{EV_ABS, ABS_MT_SLOT, slot}, {EV_ABS, ABS_MT_TRACKING_ID, -1}};
}

// The finger-count key of `fingers` pressed (0: all released), as the kernel reports it.
inline std::vector<FakeEvent> tool(int fingers) {
    static const unsigned codes[] = {BTN_TOOL_FINGER, BTN_TOOL_DOUBLETAP, BTN_TOOL_TRIPLETAP,
                                     BTN_TOOL_QUADTAP, BTN_TOOL_QUINTTAP};
    std::vector<FakeEvent> events;
    for (int i = 0; i < 5; ++i) {
        events.push_back({EV_KEY, static_cast<std::uint16_t>(codes[i]), fingers == i + 1 ? 1 : 0});
    }
    events.push_back({EV_KEY, BTN_TOUCH, fingers > 0 ? 1 : 0});
    return events;
}

inline std::vector<FakeEvent> join(std::initializer_list<std::vector<FakeEvent>> parts) {
    std::vector<FakeEvent> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Two fingers rest on the fixture pad, move 1.3 mm towards the user every 10 ms for 20 frames
// (libinput scrolls the content down) and lift: what a two-finger scroll looks like to libinput,
// which times it by the events' own timestamps.
inline void twoFingerScrollTowardsTheUser(int pad) {
    std::uint64_t t = FakeInputNodes::monotonicNowUs();
    int y = 800;
    FakeInputNodes::emitFrame(pad, join({down(0, 1, 1000, y), down(1, 2, 1600, y), tool(2)}), t);
    for (int i = 0; i < 20; ++i) {
        y += 40;
        t += 10000;
        FakeInputNodes::emitFrame(pad, join({move(0, 1000, y), move(1, 1600, y)}), t);
    }
    FakeInputNodes::emitFrame(pad, join({up(0), up(1), tool(0)}), t + 10000);
}

} // namespace kivo::test::touch
