#pragma once

// Shared collaborators of the feedback controller tests: a fake clock, a manual main queue, a
// recording player and performer, the real haptic engine over them and a private settings
// snapshot with every switch on.
#include "core/feedback/HapticEngine.h"
#include "core/settings/SettingsSnapshot.h"
#include "support/kivo_test/Fakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kivo::test {

inline SoundSettings everySwitchOn() {
    SoundSettings s;
    s.masterEnabled = s.hapticsEnabled = true;
    s.scrollEnabled = s.scrollHaptics = true;
    s.typingEnabled = s.typingHaptics = s.typingRepeat = true;
    s.mouseEnabled = s.mouseHaptics = true;
    s.dragEnabled = s.dragHaptics = true;
    s.gestureEnabled = s.gestureHaptics = true;
    return s;
}

// One recorded play request, field by field.
inline void expectPlay(const RecordingSoundPlayer::Call& call, std::string_view name,
                       SoundCategory category, float volume, float gain) {
    EXPECT_EQ(call.op, RecordingSoundPlayer::Call::Op::play);
    EXPECT_EQ(call.name, name);
    EXPECT_EQ(call.category, category);
    EXPECT_EQ(call.volume, volume);
    EXPECT_EQ(call.gain, gain);
}

struct FeedbackRig {
    FakeClock clock;
    ManualMainQueue mainQueue{clock};
    RecordingHapticPerformer performer;
    RecordingSoundPlayer player;
    HapticEngine haptics{clock, mainQueue, performer};
    SettingsSnapshot settings{everySwitchOn()};

    template <typename Mutate> void change(Mutate mutate) {
        SoundSettings s = settings.read();
        mutate(s);
        settings.replace(s);
    }

    // Pulses performed so far (the tests run on the queue's main thread, so at once).
    std::size_t pulses() const { return performer.performed().size(); }

    // Sounds played so far in `category`.
    std::size_t playsIn(SoundCategory category) const {
        std::size_t n = 0;
        for (const auto& play : player.plays()) {
            n += play.category == category ? 1 : 0;
        }
        return n;
    }

    // Names of every call in order: play names as is, "start:<name>" and "stop" for the loop.
    std::vector<std::string> callNames() const {
        std::vector<std::string> out;
        for (const auto& call : player.calls()) {
            switch (call.op) {
            case RecordingSoundPlayer::Call::Op::play:
                out.push_back(call.name);
                break;
            case RecordingSoundPlayer::Call::Op::startDragLoop:
                out.push_back("start:" + call.name);
                break;
            case RecordingSoundPlayer::Call::Op::stopDragLoop:
                out.emplace_back("stop");
                break;
            }
        }
        return out;
    }
};

} // namespace kivo::test
