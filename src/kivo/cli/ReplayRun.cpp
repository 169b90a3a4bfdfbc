#include "kivo/cli/ReplayRun.h"

#include "core/audio/engine/OfflineAudioOutput.h"
#include "core/audio/player/BackgroundTimerQueue.h"
#include "core/pipeline/EventThread.h"
#include "core/pipeline/FeedbackPipeline.h"
#include "core/pipeline/ManualClock.h"
#include "core/pipeline/PulseLog.h"
#include "core/pipeline/ReplayContactFrameSource.h"
#include "core/pipeline/ReplayInputDetector.h"
#include "core/pipeline/TimedTaskQueue.h"
#include "core/pipeline/TraceReplayer.h"
#include "core/pipeline/WavFileWriter.h"
#include "core/settings/AppSettings.h"
#include "kivo/cli/Command.h"
#include "kivo/cli/ReplacementFile.h"
#include "kivo/cli/StderrLog.h"
#include "kivo/cli/StopSignals.h"
#include "platform/linux/audio/SystemAudioOutput.h"
#include "platform/linux/packs/PackStore.h"
#include "platform/linux/settings/QSettingsKeyValueStore.h"
#include "platform/linux/system/MonotonicClock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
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
        : pulses_(clock) {
        if (options.settingsFile.has_value()) {
            store_ = std::make_unique<QSettingsKeyValueStore>(
                QString::fromStdString(options.settingsFile->string()));
            settings_ = std::make_unique<AppSettings>(*store_, mainQueue, snapshot_, log_);
        }
        pipeline_ = std::make_unique<FeedbackPipeline>(
            FeedbackPipelineSetup{clock, mainQueue, idleQueue, fadeQueue, output, pulses_, log_,
                                  snapshot_, options.resourceDir, detector_, touchpad_, seed,
                                  // Loaded before the first event, so renders stay exact.
                                  defaultPacksDirectory(), TypingPackLoader::Mode::inlined});
        pipeline_->launch(settings_.get());
        detector_.start();
        pipeline_->startListening();
    }

    ~Session() { pipeline_->stopListening(); }

    TraceReplayer::Targets targets() {
        // Through the detector, to the handlers the pipeline installed, as live input goes.
        return {[this](const ScrollEvent& event) { detector_.deliver(event); },
                [this](const InteractionEvent& event) { detector_.deliver(event); },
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
    ReplayInputDetector detector_;
    ReplayContactFrameSource touchpad_;
    std::unique_ptr<FeedbackPipeline> pipeline_;
    EventThread input_{kInputThreadName};
    EventThread touchpad_thread_{kTouchpadThreadName};
};

// The --pulses file: created (beside its path) before anything plays, so that an unwritable
// path fails at once instead of after the whole replay, and put in place only when written.
class PulsesFile {
public:
    bool open(const std::optional<std::filesystem::path>& file, std::ostream& err) {
        if (!file.has_value()) {
            return true;
        }
        path_ = *file;
        if (auto created = file_.create(path_, false); !created) {
            return fail(err, created.error());
        }
        open_ = true;
        return true;
    }
    bool write(const PulseLog& pulses, double origin, std::ostream& err) {
        if (!open_) {
            return true;
        }
        std::ofstream out(file_.writePath(), std::ios::binary | std::ios::trunc);
        out << pulses.toJsonLines(origin);
        out.close();
        if (!out) {
            const std::string problem = std::strerror(errno);
            file_.discard();
            return fail(err, problem);
        }
        auto committed = file_.commit();
        return committed || fail(err, committed.error());
    }

private:
    bool fail(std::ostream& err, const std::string& problem) {
        err << "kivo: cannot write pulses " << path_.string() << ": " << problem << "\n";
        return false;
    }
    std::filesystem::path path_;
    ReplacementFile file_;
    bool open_ = false;
};

// The frames a render of `events` can reach at most: the trace, its longest tail and one
// quantum more. A trace may name any time a --max-duration allows; past 2^62 frames (about
// three million years) the count saturates, since converting a larger double is undefined.
std::uint64_t longestRenderFrames(const std::vector<TraceEvent>& events,
                                  const TraceReplayer::Tail& tail) {
    const double seconds = (events.empty() ? 0.0 : events.back().t) + tail.maxTail;
    const double frames = std::min(seconds * kEngineSampleRate, 0x1p62);
    return static_cast<std::uint64_t>(frames) + 2 * kRenderQuantumFrames;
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
    ReplacementFile wavTarget;
    if (auto created = wavTarget.create(wavFile, false); !created) {
        err << "kivo: cannot write " << wavFile.string() << ": " << created.error() << "\n";
        return kExitFailure;
    }

    ManualClock clock(kReplayClockOrigin);
    TimedTaskQueue mainQueue(clock);
    TimedTaskQueue idleQueue(clock);
    TimedTaskQueue fadeQueue(clock);
    OfflineAudioOutput output(static_cast<int>(kRenderQuantumFrames));
    Session session(clock, mainQueue, idleQueue, fadeQueue, output, options, kReplaySeed);

    // With spatial sound off both channels carry the mono mix, and the file keeps the one
    // channel it has always had; on, it holds both.
    const int channels = session.pipeline().player().spatialSound() ? kEngineChannels : 1;
    WavFileWriter wav;
    TraceReplayer::Tail tail;
    const WavContainer container = wavContainerFor(longestRenderFrames(events, tail), channels);
    if (auto opened = wav.open(wavTarget.writePath(), kEngineSampleRate, container, channels);
        !opened) {
        wavTarget.discard();
        err << "kivo: cannot write " << wavFile.string() << ": " << opened.error() << "\n";
        return kExitFailure;
    }

    TraceReplayer replayer(session.inputThread(), session.touchpadThread(), session.targets(),
                           {&mainQueue, &idleQueue, &fadeQueue});
    tail.soundedOut = [&session] { return !session.pipeline().isSounding(); };
    std::vector<float> quantum(kRenderQuantumFrames * static_cast<std::size_t>(channels));
    Result<void> written; // the last write's outcome; rendering stops at a failed one
    int stoppedBy = 0;
    replayer.renderOffline(events, clock, kReplayClockOrigin, kEngineSampleRate,
                           kRenderQuantumFrames, tail, [&](std::size_t frames) {
                               if (options.stopSignals != nullptr &&
                                   (stoppedBy = options.stopSignals->received()) != 0) {
                                   return false;
                               }
                               const std::size_t samples =
                                   frames * static_cast<std::size_t>(channels);
                               if (channels == 1) {
                                   output.pull(std::span<float>(quantum.data(), samples));
                               } else {
                                   output.pullStereo(std::span<float>(quantum.data(), samples));
                               }
                               written = wav.write(std::span<const float>(quantum.data(), samples));
                               return static_cast<bool>(written);
                           });
    if (stoppedBy != 0) {
        (void)wav.close(); // the file is discarded whatever its end
        wavTarget.discard();
        err << "kivo: stopped by " << StopSignals::name(stoppedBy) << "; " << wavFile.string()
            << " was not written\n";
        return exitStatusForSignal(stoppedBy);
    }
    if (written) {
        written = wav.close();
    }
    if (written) {
        written = wavTarget.commit();
    }
    if (!written) {
        wavTarget.discard();
        err << "kivo: cannot write " << wavFile.string() << ": " << written.error() << "\n";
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
    const auto output = makeSystemAudioOutput();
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
    std::atomic<bool> stopped{false};
    if (options.stopSignals != nullptr) {
        options.stopSignals->onStop([&stopped, &mainQueue] {
            stopped.store(true);
            mainQueue.post([] {}); // wakes the replay's wait
        });
    }
    const double origin = replayer.playLive(events, clock, tail, stopped);
    if (options.stopSignals != nullptr) {
        options.stopSignals->onStop([] {});
    }

    return pulsesFile.write(session.pulses(), origin, err) ? LivePlayback::played
                                                           : LivePlayback::failed;
}

} // namespace kivo::cli
