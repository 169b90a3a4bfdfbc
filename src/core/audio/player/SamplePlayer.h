#pragma once

// The one object every sound goes through: a fixed mixing graph of per-category voice pools,
// the cache of decoded buffers, the engine's idle pause and route-change restart, and the
// looping drag ambience.
//
// Threads:
// - play, startDragLoop, stopDragLoop, preload, applyVolumes: any thread (the input threads,
//   the multitouch thread, the main thread). Each runs under `lock_` and never waits for the
//   sound server: the only output call it may make is resuming a paused stream with a message
//   (uncork, activate). Anything that may wait (opening a stream) runs on the main queue or on
//   the output's own retry thread, without `lock_`. preload holds the lock only for the cache
//   lookup and insert, never while a file is read or converted.
// - restartAfterRouteChange and the start a request asks for: the main thread (posted there by
//   the engine's device events and by requests that found a paused output that needs a real
//   start; called by the application after a system wake). They stop the engine under `lock_`
//   and start it without.
// - The idle check runs on the idle TimerQueue, the fade steps on the fade TimerQueue; both
//   reach the player through a gate that the destructor closes, so a task that runs after the
//   player is gone does nothing.
// - The outage observer (setOutageObserver) is called on the main queue, without `lock_`: the
//   start that began or ended the outage posts it, so the output's retry thread only ever
//   reaches the main thread through the restart it already posts.
// - The engine renders on the output's real-time thread and never touches this object.
// - Buffer lifetime: the cache owns every buffer it hands to the engine (shared_ptr; the
//   render thread sees bare pointers only). A buffer replaced or removed (a pack re-read or
//   switched away from, a preload of a name again) leaves the cache at once, so no later
//   request can schedule it, and is retired with a RenderMark of the engine. Retired buffers
//   are freed by reclaimRetired once renderPassed says no render can reach them: on the thread
//   that stored or removed (the pack loader, the main thread), and at every idle check (the
//   idle queue). Never on the render thread, and never on a play request's thread (the input
//   threads): play, startDragLoop and stopDragLoop free nothing.
// `lock_` is not recursive: nothing here calls back into the player while holding it, and the
// player never calls its callers. Lock order (docs/threads.md): the gate's entry, then `lock_`,
// then the output's own lock, then the engine's state lock.
//
// Engine states (EngineState) as the player drives them:
//   stopped --construction starts it--> running | failed
//   running --idle check finds > 12 s without activity and no sounding ambience--> paused
//   paused  --play or startDragLoop, the output resumes with a message--> running
//   paused  --play or startDragLoop, the output needs a start--> (sound queued, start posted to
//           the main queue) running | failed
//   failed  --the output's own retry reopened it--> running, and a restart follows
//   any --restartAfterRouteChange--> stopped, then running | failed
//   running --the output lost its device--> failed (the engine itself; a restart follows)
// While failed or stopped, requests are dropped (a queued click would burst out when the device
// returns) and counted; the outage is logged once, reminded at most every 10 s, and its end
// logged once (OutageLog).

#include "core/audio/engine/AudioBuffer.h"
#include "core/audio/engine/AudioEngine.h"
#include "core/audio/library/PcmBuffer.h"
#include "core/audio/library/SampleLibrary.h"
#include "core/audio/library/SoundNames.h"
#include "core/audio/player/OutageLog.h"
#include "core/ports/AudioOutput.h"
#include "core/ports/Clock.h"
#include "core/ports/LogSink.h"
#include "core/ports/MainQueue.h"
#include "core/ports/SoundPlayer.h"
#include "core/ports/TimerQueue.h"
#include "core/settings/SoundSettings.h"
#include "core/util/Random.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kivo {

struct SamplePlayerSetup {
    AudioOutput& output;               // outlives the player
    const Clock& clock;                // monotonic seconds, for activity and the idle check
    LogSink& log;                      // every log line of the player and its library
    MainQueue& mainQueue;              // restarts, starts a request asked for, outage reminders
    TimerQueue& idleQueue;             // the idle check (utility priority, 1 s leeway in the app)
    TimerQueue& fadeQueue;             // the drag-ambience fade steps
    std::filesystem::path resourceDir; // the samples, at its top level or in "Sounds"
    std::uint64_t randomSeed;          // the per-play gain variation
    // The fallback click's synthesis, run at most once, on the first play that needs it.
    // Empty means the standard 30 ms click at 220 / 1800 Hz.
    std::function<std::optional<PcmBuffer>()> makeFallback = {};
    // Hands the process's free memory back to the system (the tray: malloc_trim). Called on a
    // control thread, without the lock: on the idle queue right after the idle pause, and after
    // retired buffers were freed. Empty: nothing is called.
    std::function<void()> returnFreeMemory = {};
};

class SamplePlayer final : public SoundPlayer {
public:
    // Voices per category, in SoundCategory order: 46 in all.
    static constexpr std::array<std::size_t, kSoundCategoryCount> kPoolSizes{10, 14, 6, 6, 6, 4};
    static constexpr double kIdleTimeout = 12.0;      // seconds without activity
    static constexpr double kIdleCheckInterval = 3.0; // seconds between idle checks
    static constexpr int kFadeSteps = 8;
    static constexpr double kFadeInStepSeconds = 0.015; // fade-in done after 0.12 s
    static constexpr double kFadeOutStepSeconds = 0.02; // fade-out done after 0.16 s

    // Builds the graph, starts the engine, synthesises the ten ticks and listens for device
    // changes. The setup's references must outlive the player.
    explicit SamplePlayer(SamplePlayerSetup setup);
    // Cancels the idle timer, makes pending timer and fade tasks no-ops, closes the output.
    ~SamplePlayer() override;
    SamplePlayer(const SamplePlayer&) = delete;
    SamplePlayer& operator=(const SamplePlayer&) = delete;

    // Loads every listed sample not yet cached; a missing or broken file is logged and skipped.
    void preload(std::span<const std::string_view> sampleNames);
    // The buffer cache, for sounds decoded elsewhere (sound packs). Any thread but the render
    // and input threads; each call takes the lock only for the lookup, insert or removal.
    SampleCache& cache();
    // Frees the retired buffers that the render thread can no longer reach; the others stay
    // for a later call. Any thread but the render and input threads (it may return memory to
    // the system). Returns how many buffers were freed.
    std::size_t reclaimRetired();
    // Buffers retired and not freed yet.
    std::size_t retiredBuffers() const;
    // Sets the six submixer volumes from the settings, each clamped to 0 ... 1.
    void applyVolumes(const SoundSettings& settings);
    // Whether sounds asked for from now on are placed between the speakers (the spatialSound
    // setting). Sounds already scheduled keep the placement they were given. Any thread.
    void setSpatialSound(bool on);
    bool spatialSound() const;

    // Schedules the cached buffer (or the fallback click) on the category's next voice:
    // submixer at `volume`, voice at `gain` × a random 0.9 ... 1.0, both clamped to 0 ... 1,
    // times the voicing's level (clamped to 0 ... Voicing::kMaxLevel), at the voicing's playback
    // rate (PlayerNode::scheduleBuffer). With spatial sound on,
    // the voice is panned by `placement`; off, both channels carry the mono mix and `placement`
    // is ignored.
    void play(std::string_view sampleName, SoundCategory category, float volume, float gain,
              Placement placement = {}, Voicing voicing = {}) override;
    void startDragLoop(std::string_view sampleName, float volume,
                       Placement placement = {}) override;
    void stopDragLoop() override;
    // Stops the engine (and every voice, the ambience included), restarts it on the current
    // output and logs the device's rate once it runs. A start that fails is an outage: its
    // lines are written, the engine stays failed, and the output's own retry reports the
    // device's return, which brings the next restart. Main thread; waits for the output's open
    // without the lock, so requests on other threads go on (and are dropped) meanwhile.
    void restartAfterRouteChange();

    // Read-only views for diagnostics and tests; each takes the lock.
    EngineState engineState() const;
    std::size_t cursor(SoundCategory category) const;
    float submixerVolume(SoundCategory category) const;
    float voiceVolume(SoundCategory category, std::size_t index) const;
    std::size_t voiceQueuedBuffers(SoundCategory category, std::size_t index) const;
    bool dragLoopPlaying() const;
    float dragLoopVolume() const;
    std::uint64_t dragLoopGeneration() const;
    bool hasIdleTimer() const;
    // Requests dropped because no output ran, since the current outage began.
    std::uint64_t droppedDuringOutage() const;
    // While no output runs after a failed start: why the latest start failed, as the output
    // said it ("pulse: Connection refused"); nothing while sound plays or may play.
    std::optional<std::string> outageReason() const;
    // Called on the main queue after an outage began, its reason changed or it ended (the
    // restart after the output's own retry found the device): outageReason() then tells which.
    // An outage under way when it is set is not reported; read outageReason() first. Any
    // thread; each call replaces the observer, an empty one stops the calls.
    void setOutageObserver(std::function<void()> observer);
    // The cached buffer of a name; null when the name is not cached.
    const AudioBuffer* cachedBuffer(std::string_view sampleName) const;

private:
    struct Gate;
    class Cache;
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };

    void buildGraph();
    // Main thread, `lock_` not held: starts the engine (may wait for an open), then records
    // the outcome under the lock.
    bool startEngine(); // true when the engine runs
    void runRequestedStart();

    // All of these expect `lock_` held.
    // True when a sound may be scheduled now: running, or paused and resumed (or its start
    // requested). False, with the request counted as dropped, while stopped or failed.
    bool readyForSound();
    void requestStart();
    void onEngineStarted();
    void onStartFailed(const std::string& error);
    // Posts the outage observer's call to the main queue (never calls it under the lock).
    void postOutageChange();
    void startIdleTimer();
    void scheduleIdleCheck(std::uint64_t timerGeneration, double due);
    void onIdleTimer(std::uint64_t timerGeneration, double due);
    void checkIdle();
    const AudioBuffer* resolveBuffer(std::string_view sampleName);
    // What the engine is given for `placement`: none while spatial sound is off.
    std::optional<Placement> effectivePlacement(Placement placement) const;

    void scheduleFade(std::uint64_t generation, float from, float to, double stepSeconds,
                      bool stopAtEnd);
    void fadeStep(std::uint64_t generation, float from, float to, int step, bool stopAtEnd);
    void storeBuffers(NamedBuffers&& buffers);
    void removeBuffers(std::string_view prefix);
    // `lock_` held: keeps `buffers` until no render can reach them.
    void retire(std::vector<std::shared_ptr<const AudioBuffer>> buffers);
    template <typename F> void postGated(TimerQueue& queue, double delay, F&& action);

    const Clock& clock_;
    LogSink& log_;
    MainQueue& mainQueue_;
    TimerQueue& idleQueue_;
    TimerQueue& fadeQueue_;
    SampleLibrary library_;
    std::function<std::optional<PcmBuffer>()> makeFallback_;
    std::function<void()> returnFreeMemory_;
    std::shared_ptr<Gate> gate_;
    std::unique_ptr<Cache> cacheView_;

    mutable std::mutex lock_; // guards everything below
    // Declared before the engine, so they are destroyed after it has closed the output: no
    // render call outlives a buffer.
    std::unordered_map<std::string, std::shared_ptr<const AudioBuffer>, StringHash, std::equal_to<>>
        buffers_;
    struct Retired {
        AudioEngine::RenderMark mark;
        std::vector<std::shared_ptr<const AudioBuffer>> buffers;
    };
    std::vector<Retired> retired_; // oldest first
    // Not computed yet; computed and null when the synthesis failed (never retried).
    std::optional<std::shared_ptr<const AudioBuffer>> fallback_;
    AudioEngine engine_;
    std::array<MixerNode*, kSoundCategoryCount> submixers_{};
    std::array<std::vector<PlayerNode*>, kSoundCategoryCount> pools_{};
    std::array<std::size_t, kSoundCategoryCount> cursor_{};
    PlayerNode* dragLoopNode_ = nullptr;
    std::uint64_t dragLoopGeneration_ = 0;
    double lastActivity_;
    bool idleTimerArmed_ = false;
    std::uint64_t idleTimerGeneration_ = 0; // bumped on every cancel, voids pending checks
    bool startRequested_ = false;           // a start is posted to the main queue
    bool spatial_ = false;                  // place new sounds (else the mono mix on both)
    OutageLog outage_;
    std::function<void()> outageObserver_;
    Random random_;
};

} // namespace kivo
