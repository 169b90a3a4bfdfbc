#include "tools/kivo/ReplayRun.h"

#include "core/audio/engine/OfflineAudioOutput.h"
#include "core/audio/player/BackgroundTimerQueue.h"
#include "core/pipeline/EventThread.h"
#include "core/pipeline/FeedbackPipeline.h"
#include "core/pipeline/ManualClock.h"
#include "core/pipeline/PulseLog.h"
#include "core/pipeline/ReplayContactFrameSource.h"
#include "core/pipeline/ReplayScrollDetector.h"
#include "core/pipeline/TimedTaskQueue.h"
#include "core/pipeline/TraceReplayer.h"
#include "core/pipeline/WavFileWriter.h"
#include "core/settings/AppSettings.h"
#include "platform/linux/audio/SystemAudioOutput.h"
#include "platform/linux/settings/QSettingsKeyValueStore.h"
#include "platform/linux/system/MonotonicClock.h"
#include "tools/kivo/Command.h"
#include "tools/kivo/StderrLog.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <memory>
#include <ostream>

namespace kivo::cli {

namespace {

// Thread names as the system shows them (15 bytes at most).
constexpr const char* kInputThreadName = "kivo.InputTap";
constexpr const char* kTouchpadThreadName = "kivo.Touchpad";

// Everything one replay needs besides its clock, queues and audio output, which differ between
// the offline render and the live playback.
class Session {
public:
    Session(const Clock& clock, TimedTaskQueue& mainQueue, TimerQueue& idleQueue,
            TimerQueue& fadeQueue, AudioOutput& output, const ReplayOptions& options,
            std::uint64_t seed)
        : pulses_(clock), detector_(std::make_shared<ReplayScrollDetector>()) {
        if (options.settingsFile.has_value()) {
            store_ = std::make_unique<QSettingsKeyValueStore>(
                QString::fromStdString(options.settingsFile->string()));
            settings_ = std::make_unique<AppSettings>(*store_, mainQueue, snapshot_, log_);
        }
        pipeline_ = std::make_unique<FeedbackPipeline>(
            FeedbackPipelineSetup{clock, mainQueue, idleQueue, fadeQueue, output, pulses_, log_,
                                  snapshot_, options.resourceDir, detector_, touchpad_, seed});
        pipeline_->launch(settings_.get());
        detector_->start();
        pipeline_->startListening();
    }

    ~Session() { pipeline_->stopListening(); }

    TraceReplayer::Targets targets() {
        return {[this](const ScrollEvent& event) {
                    if (detector_->onScroll) {
                        detector_->onScroll(event);
                    }
                },
                [this](const InteractionEvent& event) { pipeline_->onInteraction(event); },
                [this](const ContactFrame& frame) { touchpad_.deliver(frame); }};
    }

    FeedbackPipeline& pipeline() { return *pipeline_; }
    const PulseLog& pulses() const { return pulses_; }
    EventThread& inputThread() { return input_; }
    EventThread& touchpadThread() { return touchpad_thread_; }

private:
    StderrLog log_;
    SettingsSnapshot snapshot_;
    std::unique_ptr<QSettingsKeyValueStore> store_;
    std::unique_ptr<AppSettings> settings_;
    PulseLog pulses_;
    std::shared_ptr<ReplayScrollDetector> detector_;
    ReplayContactFrameSource touchpad_;
    std::unique_ptr<FeedbackPipeline> pipeline_;
    EventThread input_{kInputThreadName};
    EventThread touchpad_thread_{kTouchpadThreadName};
};

// The --pulses file, opened before anything plays so that an unwritable path fails at once
// instead of after the whole replay.
class PulsesFile {
public:
    bool open(const std::optional<std::filesystem::path>& file, std::ostream& err) {
        if (!file.has_value()) {
            return true;
        }
        path_ = *file;
        out_.open(path_, std::ios::binary | std::ios::trunc);
        return good(err);
    }
    bool write(const PulseLog& pulses, double origin, std::ostream& err) {
        if (!out_.is_open()) {
            return true;
        }
        out_ << pulses.toJsonLines(origin);
        out_.close();
        return good(err);
    }

private:
    bool good(std::ostream& err) {
        if (!out_) {
            err << "kivo: cannot write pulses " << path_.string() << ": " << std::strerror(errno)
                << "\n";
            return false;
        }
        return true;
    }
    std::filesystem::path path_;
    std::ofstream out_;
};

// Set by Ctrl-C during a live replay: the playback ends at its next look at the clock.
std::atomic<bool> interrupted{false};

extern "C" void onInterrupt(int) {
    interrupted.store(true);
}

} // namespace

bool checkSettingsFile(const std::filesystem::path& file, std::ostream& err) {
    std::ifstream in(file);
    std::error_code error;
    if (!in || std::filesystem::is_directory(file, error)) {
        err << "kivo: cannot read settings " << file.string() << ": "
            << (in ? "it is a directory" : std::strerror(errno)) << "\n";
        return false;
    }
    return true;
}

int renderTrace(const std::vector<TraceEvent>& events, const std::filesystem::path& wavFile,
                const ReplayOptions& options, std::ostream& err) {
    if (options.settingsFile.has_value() && !checkSettingsFile(*options.settingsFile, err)) {
        return kExitFailure;
    }
    PulsesFile pulsesFile;
    if (!pulsesFile.open(options.pulsesFile, err)) {
        return kExitFailure;
    }
    WavFileWriter wav;
    std::string problem;
    if (!wav.open(wavFile, kEngineSampleRate, problem)) {
        err << "kivo: cannot write " << wavFile.string() << ": " << problem << "\n";
        return kExitFailure;
    }

    ManualClock clock(kReplayClockOrigin);
    TimedTaskQueue mainQueue(clock);
    TimedTaskQueue idleQueue(clock);
    TimedTaskQueue fadeQueue(clock);
    OfflineAudioOutput output(static_cast<int>(kRenderQuantumFrames));
    Session session(clock, mainQueue, idleQueue, fadeQueue, output, options, kReplaySeed);

    TraceReplayer replayer(session.inputThread(), session.touchpadThread(), session.targets(),
                           {&mainQueue, &idleQueue, &fadeQueue});
    TraceReplayer::Tail tail;
    tail.soundedOut = [&session] { return !session.pipeline().isSounding(); };
    std::vector<float> quantum(kRenderQuantumFrames);
    bool writeFailed = false;
    replayer.renderOffline(
        events, clock, kReplayClockOrigin, kEngineSampleRate, kRenderQuantumFrames, tail,
        [&](std::size_t frames) {
            output.pull(std::span<float>(quantum.data(), frames));
            if (!writeFailed &&
                !wav.write(std::span<const float>(quantum.data(), frames), problem)) {
                writeFailed = true;
            }
        });
    if (writeFailed || !wav.close(problem)) {
        err << "kivo: cannot write " << wavFile.string() << ": " << problem << "\n";
        return kExitFailure;
    }
    return pulsesFile.write(session.pulses(), kReplayClockOrigin, err) ? kExitOk : kExitFailure;
}

LivePlayback playTrace(const std::vector<TraceEvent>& events, const ReplayOptions& options,
                       std::ostream& err) {
    if (options.settingsFile.has_value() && !checkSettingsFile(*options.settingsFile, err)) {
        return LivePlayback::failed;
    }
    PulsesFile pulsesFile;
    if (!pulsesFile.open(options.pulsesFile, err)) {
        return LivePlayback::failed;
    }
    StderrLog outputLog;
    const auto output = makeSystemAudioOutput(outputLog);
    MonotonicClock clock;
    TimedTaskQueue mainQueue(clock);
    BackgroundTimerQueue idleQueue({"kivo.AudioIdle", 10, 1.0});
    BackgroundTimerQueue fadeQueue({"kivo.DragFade", 0, 0.0});
    Session session(clock, mainQueue, idleQueue, fadeQueue, *output, options,
                    Random::fromSystemEntropy().next());
    if (session.pipeline().player().engineState() != EngineState::running) {
        return LivePlayback::noDevice;
    }
    if (options.onPlaying) {
        options.onPlaying();
    }

    TraceReplayer replayer(session.inputThread(), session.touchpadThread(), session.targets(),
                           {&mainQueue});
    TraceReplayer::Tail tail;
    tail.soundedOut = [&session] { return !session.pipeline().isSounding(); };
    interrupted.store(false);
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    struct sigaction previous {};
    sigaction(SIGINT, &action, &previous);
    const double origin = replayer.playLive(events, clock, tail, interrupted);
    sigaction(SIGINT, &previous, nullptr);

    return pulsesFile.write(session.pulses(), origin, err) ? LivePlayback::played
                                                           : LivePlayback::failed;
}

} // namespace kivo::cli
