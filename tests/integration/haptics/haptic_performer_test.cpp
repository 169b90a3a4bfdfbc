// Guards the touchpad haptics: effects uploaded once per pattern when a pad appears, exactly one
// EV_FF write per pulse the engine accepts (none for one it drops), pads that go away or refuse
// their effects dropped without harm, and nodes that are not haptic touchpads left alone.
#include "DeviceFixtures.h"
#include "FakeInputNodes.h"
#include "core/feedback/HapticEngine.h"
#include "platform/linux/haptics/EvdevHapticPerformer.h"
#include "platform/linux/haptics/HapticEffects.h"
#include "support/kivo_test/Fakes.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace kivo::test {
namespace {

using haptics::EvdevHapticPerformer;

FakeDeviceDescriptor hapticTouchpadDescriptor() {
    FakeDeviceDescriptor d = touchpadDescriptor();
    d.name = "Kivo Test Haptic Touchpad";
    d.properties.push_back(INPUT_PROP_HAPTIC_TOUCHPAD);
    d.forceFeedback = {FF_HAPTIC};
    return d;
}

std::vector<FakeEvent> playWrites(int device) {
    auto writes = FakeInputNodes::written(device);
    std::erase_if(writes, [](const FakeEvent& e) { return e.type != EV_FF; });
    return writes;
}

int effectIdFor(int device, std::uint16_t usage) {
    for (const auto& effect : FakeInputNodes::effects(device)) {
        if (effect.hidUsage == usage) {
            return effect.id;
        }
    }
    return -1;
}

struct HapticsRig {
    explicit HapticsRig(std::vector<std::string> paths)
        : queue(clock), performer(log, {.devicePaths = std::move(paths)}),
          engine(clock, queue, performer) {}
    CapturingLog log;
    FakeClock clock{100.0};
    ManualMainQueue queue;
    EvdevHapticPerformer performer;
    HapticEngine engine;
};

TEST(HapticPerformer, UploadsOneDistinctEffectPerPatternWhenThePadAppears) {
    const int pad = FakeInputNodes::add(hapticTouchpadDescriptor());
    HapticsRig rig({FakeInputNodes::devnode(pad)});
    ASSERT_EQ(rig.performer.start(), 1u);

    EXPECT_EQ(FakeInputNodes::uploads(pad), 3);
    const auto effects = FakeInputNodes::effects(pad);
    ASSERT_EQ(effects.size(), 3u);
    for (HapticPattern pattern :
         {HapticPattern::generic, HapticPattern::alignment, HapticPattern::levelChange}) {
        const auto want = haptics::waveformFor(pattern);
        const auto found = std::find_if(effects.begin(), effects.end(), [&](const FakeEffect& e) {
            return e.type == FF_HAPTIC && e.hidUsage == want.usage && e.intensity == want.intensity;
        });
        EXPECT_NE(found, effects.end()) << "pattern " << static_cast<int>(pattern);
    }
    // Force feedback only: one write-only file, never a reader, never grabbed.
    EXPECT_EQ(FakeInputNodes::openFiles(pad), 1);
    EXPECT_EQ(FakeInputNodes::lastOpenFlags(pad) & O_ACCMODE, O_WRONLY);
    EXPECT_NE(FakeInputNodes::lastOpenFlags(pad) & O_NONBLOCK, 0);
    EXPECT_EQ(FakeInputNodes::grabAttempts(pad), 0);
    EXPECT_TRUE(rig.log.contains("[Purlo] Haptic touchpad ready: Kivo Test Haptic Touchpad (" +
                                 FakeInputNodes::devnode(pad) + ")."));
    // Adding the same node again uploads nothing more.
    EXPECT_TRUE(rig.performer.addDevice(FakeInputNodes::devnode(pad)));
    EXPECT_EQ(FakeInputNodes::uploads(pad), 3);
}

TEST(HapticPerformer, WritesOnePlayPerAcceptedPulseAndNoneForADroppedOne) {
    const int pad = FakeInputNodes::add(hapticTouchpadDescriptor());
    HapticsRig rig({FakeInputNodes::devnode(pad)});
    ASSERT_EQ(rig.performer.start(), 1u);
    const int generic = effectIdFor(pad, haptics::kWaveformClick);
    const int levelChange = effectIdFor(pad, haptics::kWaveformPress);

    EXPECT_TRUE(rig.engine.fire(HapticPattern::generic)); // t = 100.000
    rig.clock.advance(0.044);
    EXPECT_FALSE(rig.engine.fire(HapticPattern::levelChange)); // 0.044 s later: dropped
    rig.clock.advance(0.001);
    EXPECT_TRUE(rig.engine.fire(HapticPattern::levelChange)); // 0.045 s after the first

    const auto writes = playWrites(pad);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].code, generic);
    EXPECT_EQ(writes[0].value, 1);
    EXPECT_EQ(writes[1].code, levelChange);
    EXPECT_EQ(writes[1].value, 1);
}

TEST(HapticPerformer, PulsesFromAnotherThreadAreWrittenWhenTheMainQueueRuns) {
    const int pad = FakeInputNodes::add(hapticTouchpadDescriptor());
    HapticsRig rig({FakeInputNodes::devnode(pad)});
    ASSERT_EQ(rig.performer.start(), 1u);
    bool accepted = false;
    std::thread input([&] { accepted = rig.engine.fire(HapticPattern::alignment); });
    input.join();
    ASSERT_TRUE(accepted);
    EXPECT_TRUE(playWrites(pad).empty()); // posted, not yet performed
    rig.queue.drain();
    const auto writes = playWrites(pad);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].code, effectIdFor(pad, haptics::kWaveformRelease));
}

TEST(HapticPerformer, APadUnpluggedWithPulsesQueuedIsDroppedOnceOthersPlay) {
    const int leaving = FakeInputNodes::add(hapticTouchpadDescriptor());
    const int staying = FakeInputNodes::add(hapticTouchpadDescriptor());
    HapticsRig rig({FakeInputNodes::devnode(leaving), FakeInputNodes::devnode(staying)});
    ASSERT_EQ(rig.performer.start(), 2u);

    std::thread input([&] { ASSERT_TRUE(rig.engine.fire(HapticPattern::generic)); });
    input.join();
    FakeInputNodes::unplug(leaving); // between acceptance and the main thread's write
    rig.queue.drain();
    EXPECT_EQ(rig.performer.touchpadCount(), 1u);
    EXPECT_TRUE(playWrites(leaving).empty());
    EXPECT_EQ(playWrites(staying).size(), 1u);
    EXPECT_EQ(FakeInputNodes::openFiles(leaving), 0);

    rig.clock.advance(0.1);
    ASSERT_TRUE(rig.engine.fire(HapticPattern::generic));
    EXPECT_EQ(playWrites(staying).size(), 2u);
    const auto lines = rig.log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "[Purlo] Haptic touchpad gone: " + FakeInputNodes::devnode(leaving) + "."),
              1);
}

TEST(HapticPerformer, APadThatRefusesAnUploadIsDroppedWithOneLineAndKeepsNoEffect) {
    const int pad = FakeInputNodes::add(hapticTouchpadDescriptor());
    FakeInputNodes::refuseUploads(pad, ENOSPC);
    HapticsRig rig({FakeInputNodes::devnode(pad)});
    EXPECT_EQ(rig.performer.start(), 0u);
    EXPECT_EQ(FakeInputNodes::openFiles(pad), 0);
    EXPECT_TRUE(FakeInputNodes::effects(pad).empty());
    const std::string refused = "[Purlo] Haptic touchpad " + FakeInputNodes::devnode(pad) +
                                " refused its effects (No space left on device) — not used.";
    EXPECT_TRUE(rig.log.contains(refused));
    ASSERT_TRUE(rig.engine.fire(HapticPattern::generic));
    EXPECT_TRUE(FakeInputNodes::written(pad).empty());
}

TEST(HapticPerformer, ARefusalAfterTheFirstUploadRemovesTheEffectsAlreadyUploaded) {
    const int pad = FakeInputNodes::add(hapticTouchpadDescriptor());
    // Press is offered a click on EINVAL; EIO is a refusal of the pad as a whole.
    FakeInputNodes::refuseUploads(pad, EIO, haptics::kWaveformRelease);
    HapticsRig rig({FakeInputNodes::devnode(pad)});
    EXPECT_EQ(rig.performer.start(), 0u);
    EXPECT_EQ(FakeInputNodes::uploads(pad), 1); // generic went up first
    EXPECT_EQ(FakeInputNodes::removals(pad), 1);
    EXPECT_TRUE(FakeInputNodes::effects(pad).empty());
}

TEST(HapticPerformer, AWaveformThePadDoesNotListFallsBackToAClickOfTheSameStrength) {
    const int pad = FakeInputNodes::add(hapticTouchpadDescriptor());
    FakeInputNodes::refuseUploads(pad, EINVAL, haptics::kWaveformPress);
    HapticsRig rig({FakeInputNodes::devnode(pad)});
    ASSERT_EQ(rig.performer.start(), 1u);
    const auto effects = FakeInputNodes::effects(pad);
    ASSERT_EQ(effects.size(), 3u);
    EXPECT_EQ(effects[2].hidUsage, haptics::kWaveformClick);
    EXPECT_EQ(effects[2].intensity, haptics::waveformFor(HapticPattern::levelChange).intensity);
}

TEST(HapticPerformer, NodesThatAreNotHapticTouchpadsAreLeftAloneAndSaidOnce) {
    FakeDeviceDescriptor noProperty = touchpadDescriptor(); // force feedback, no haptic property
    noProperty.forceFeedback = {FF_HAPTIC};
    FakeDeviceDescriptor noEffect = touchpadDescriptor(); // the property, but no FF_HAPTIC
    noEffect.properties.push_back(INPUT_PROP_HAPTIC_TOUCHPAD);
    noEffect.forceFeedback = {FF_RUMBLE};
    const int first = FakeInputNodes::add(noProperty);
    const int second = FakeInputNodes::add(noEffect);
    const int plain = FakeInputNodes::add(touchpadDescriptor());
    HapticsRig rig({FakeInputNodes::devnode(first), FakeInputNodes::devnode(second),
                    FakeInputNodes::devnode(plain)});
    EXPECT_EQ(rig.performer.start(), 0u);
    for (int device : {first, second, plain}) {
        EXPECT_EQ(FakeInputNodes::uploads(device), 0);
        EXPECT_EQ(FakeInputNodes::openFiles(device), 0);
    }
    ASSERT_TRUE(rig.engine.fire(HapticPattern::generic));
    for (int device : {first, second, plain}) {
        EXPECT_TRUE(FakeInputNodes::written(device).empty());
    }
    EXPECT_EQ(rig.log.lines(),
              std::vector<std::string>{
                  "[Purlo] Haptic feedback: no haptic touchpad found — pulses will not be felt."});
}

TEST(HapticPerformer, APadPluggedInLaterGetsItsEffectsAndTheNextPulse) {
    HapticsRig rig(std::vector<std::string>{});
    EXPECT_EQ(rig.performer.start(), 0u);
    const int pad = FakeInputNodes::add(hapticTouchpadDescriptor());
    ASSERT_TRUE(rig.performer.addDevice(FakeInputNodes::devnode(pad)));
    EXPECT_EQ(FakeInputNodes::uploads(pad), 3);
    ASSERT_TRUE(rig.engine.fire(HapticPattern::levelChange));
    EXPECT_EQ(playWrites(pad).size(), 1u);
    rig.performer.removeDevice(FakeInputNodes::devnode(pad));
    EXPECT_EQ(FakeInputNodes::openFiles(pad), 0);
    EXPECT_EQ(FakeInputNodes::removals(pad), 3); // EVIOCRMFF for each before the close
}

} // namespace
} // namespace kivo::test
