// Guards the launch wiring: all 99 launch samples loaded in the five batches, the category
// volumes applied from the settings, every input path reaching its controller through the
// detector's handlers, no handler left pointing at a controller that is gone, and the drag
// ambience stopped when the sound master or the drag sounds are switched off.
#include "core/audio/engine/OfflineAudioOutput.h"
#include "core/pipeline/FeedbackPipeline.h"
#include "core/pipeline/ManualClock.h"
#include "core/pipeline/ReplayContactFrameSource.h"
#include "core/pipeline/ReplayInputDetector.h"
#include "core/pipeline/TimedTaskQueue.h"
#include "support/kivo_test/Fakes.h"
#include "support/kivo_test/InMemoryKeyValueStore.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kivo {
namespace {

class FeedbackPipelineTest : public testing::Test {
protected:
    FeedbackPipeline& pipeline() { return *pipeline_; }

    // Runs every task due by `t` seconds after the start, moving the clock there.
    void runUntil(double t) {
        clock.advanceTo(1000.0 + t);
        for (bool ran = true; ran;) {
            ran = false;
            for (TimedTaskQueue* queue : {&main, &idle, &fade}) {
                ran = queue->runOneDue(clock.now()) || ran;
            }
        }
    }

    ManualClock clock{1000.0};
    TimedTaskQueue main{clock};
    TimedTaskQueue idle{clock};
    TimedTaskQueue fade{clock};
    OfflineAudioOutput output;
    test::RecordingHapticPerformer performer;
    test::CapturingLog log;
    SettingsSnapshot snapshot;
    test::InMemoryKeyValueStore store;
    AppSettings settings{store, main, snapshot, log};
    ReplayInputDetector detector;
    ReplayContactFrameSource touchpad;
    std::unique_ptr<FeedbackPipeline> pipeline_ = std::make_unique<FeedbackPipeline>(
        FeedbackPipelineSetup{clock, main, idle, fade, output, performer, log, snapshot,
                              KIVO_RESOURCE_DIR, detector, touchpad, 7});
};

TEST(FeedbackPipelineBatches, AreTheLaunchListInItsFiveParts) {
    const auto batches = FeedbackPipeline::launchBatches();
    ASSERT_EQ(batches.size(), 5U);
    const std::vector<std::size_t> sizes{10, 22, 32, 3, 32};
    std::vector<std::string_view> all;
    for (std::size_t i = 0; i < batches.size(); ++i) {
        EXPECT_EQ(batches[i].size(), sizes[i]) << "batch " << i;
        all.insert(all.end(), batches[i].begin(), batches[i].end());
    }
    const auto list = launchSampleList();
    EXPECT_EQ(all, std::vector<std::string_view>(list.begin(), list.end()));
}

TEST_F(FeedbackPipelineTest, LaunchLoadsEverySampleAndAppliesTheVolumesOfTheSettings) {
    settings.volume(0.5);
    settings.dragVolume(1.7); // carried as given, clamped by the player
    runUntil(0.0);            // the snapshot refreshes one main-queue turn later
    pipeline().launch(&settings);
    for (const std::string_view name : launchSampleList()) {
        EXPECT_NE(pipeline().player().cachedBuffer(name), nullptr) << name;
    }
    EXPECT_FALSE(log.contains("[Purlo] Sample missing: Wub.wav (fallback click will be used)."));
    EXPECT_FLOAT_EQ(pipeline().player().submixerVolume(SoundCategory::scroll), 0.5F);
    EXPECT_FLOAT_EQ(pipeline().player().submixerVolume(SoundCategory::drag), 1.0F);
    EXPECT_FLOAT_EQ(pipeline().player().submixerVolume(SoundCategory::typing), 0.6F);
}

TEST_F(FeedbackPipelineTest, EveryInputPathReachesItsController) {
    pipeline().launch(&settings);
    detector.start();
    pipeline().startListening();
    // Scroll: three -12 point events 0.016 s apart give one detent, one voice.
    for (int i = 0; i < 3; ++i) {
        runUntil(0.016 * i);
        ScrollEvent event;
        event.timestamp = clock.now();
        event.pixelDelta = -12;
        event.isContinuous = true;
        event.phase = i == 0 ? 1 : 2;
        detector.deliver(event);
    }
    EXPECT_EQ(pipeline().player().cursor(SoundCategory::scroll), 1U);
    // Keys and buttons.
    runUntil(0.2);
    detector.deliver(InteractionEvent::keyDown(0, false));
    EXPECT_EQ(pipeline().player().cursor(SoundCategory::typing), 1U);
    // A three-finger swipe to the right through the touchpad detector.
    for (int i = 0; i <= 10; ++i) {
        runUntil(0.3 + 0.01 * i);
        touchpad.deliver({3, true, 0.3F + 0.012F * static_cast<float>(i), 0.5F, 0.0});
    }
    runUntil(0.42);
    touchpad.deliver({0, false, 0.0F, 0.0F, 0.0});
    EXPECT_EQ(pipeline().player().cursor(SoundCategory::gesture), 1U);
    runUntil(0.42);
    EXPECT_GE(performer.performed().size(), 2U); // the detent's and the swipe's pulses at least
}

// Counts what the pipeline does to its detector and keeps the handlers it was given.
class RecordingDetector final : public InputDetector {
public:
    void setHandlers(ScrollCallback s, InteractionCallback i) override {
        ++installs;
        scroll = std::move(s);
        interaction = std::move(i);
    }
    bool isRunning() const override { return running; }
    bool start() override { return running = true; }
    void stop() override {
        ++stops;
        running = false;
    }
    ScrollCallback scroll;
    InteractionCallback interaction;
    int installs = 0;
    int stops = 0;
    bool running = false;
};

TEST_F(FeedbackPipelineTest, WiresBothHandlersOnceAndTakesThemBackWhenItGoes) {
    RecordingDetector recording;
    OfflineAudioOutput localOutput;
    {
        FeedbackPipeline local(FeedbackPipelineSetup{clock, main, idle, fade, localOutput,
                                                     performer, log, snapshot, KIVO_RESOURCE_DIR,
                                                     recording, touchpad, 7});
        EXPECT_EQ(recording.installs, 0) << "nothing is wired before launch";
        local.launch(&settings);
        EXPECT_EQ(recording.installs, 1);
        ASSERT_TRUE(recording.scroll);
        ASSERT_TRUE(recording.interaction);
        recording.start();
        runUntil(0.2);
        recording.interaction(InteractionEvent::keyDown(0, false));
        EXPECT_EQ(local.player().cursor(SoundCategory::typing), 1U);
    }
    // Stopped first, so no event is in flight, then emptied: the detector outlives the
    // controllers its handlers pointed at.
    EXPECT_FALSE(recording.running);
    EXPECT_GE(recording.stops, 1);
    EXPECT_EQ(recording.installs, 2);
    EXPECT_FALSE(recording.scroll);
    EXPECT_FALSE(recording.interaction);
}

TEST_F(FeedbackPipelineTest, SwitchingMasterOrDragSoundsOffStopsTheAmbience) {
    pipeline().launch(&settings);
    detector.start();
    for (auto switchOff : {+[](AppSettings& s) { s.dragEnabled(false); },
                           +[](AppSettings& s) { s.masterEnabled(false); }}) {
        settings.dragEnabled(true);
        settings.masterEnabled(true);
        runUntil(clock.now() - 1000.0);
        detector.deliver(InteractionEvent::leftMouseDown(1));
        detector.deliver(InteractionEvent::mouseDragged(5, 0));
        ASSERT_TRUE(pipeline().player().dragLoopPlaying());
        switchOff(settings);
        runUntil(clock.now() - 1000.0 + 0.2); // past the 0.16 s fade-out
        EXPECT_FALSE(pipeline().player().dragLoopPlaying());
        detector.deliver(InteractionEvent::leftMouseUp());
    }
}

} // namespace
} // namespace kivo
