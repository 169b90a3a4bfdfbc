#pragma once

#include "core/audio/engine/EngineState.h"
#include "core/audio/engine/MixerNode.h"
#include "core/audio/engine/PeakLimiter.h"
#include "core/audio/engine/PlayerNode.h"
#include "core/audio/engine/SpscRing.h"
#include "core/ports/AudioOutput.h"
#include "core/ports/LogSink.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kivo {

// The mixing graph: player nodes feed submixers, submixers feed the main mixer, the main mixer
// feeds the safety limiter (PeakLimiter, −1 dBFS, both channels linked) and that the output.
// All 48 kHz float, two channels mixed side by side and interleaved for the output, which
// converts to the device. A buffer scheduled without a placement sounds at unity on both
// channels, so while nothing is placed each channel is exactly the mono mix. A buffer scheduled
// at a playback rate other than 1 is read at that speed (varispeed: pitch and length change
// together), interpolated linearly between its samples; at rate 1 it is read as it is, sample
// for sample.
//
// Threads:
// - Control side (one thread at a time; the owner serialises all callers with its lock):
//   createMixer/createPlayer (only before the first start), start/resume/pause/stop, every node
//   operation. These never wait for the render thread. start may wait for the output to open a
//   stream, so the owner may call it without its lock while other threads resume, pause or
//   operate nodes under the lock: the state has its own lock, and start touches no node.
// - Render thread (the output's real-time callback): render() takes no lock, allocates
//   nothing, logs nothing and makes no system call. It drains the command ring at the start of
//   each call, then mixes in blocks of at most kBlockFrames.
// - Rewinding (an output that overwrites frames its server has not read yet asks for it with
//   keepHistory): every kHistoryStep frames of the render position the render thread records
//   a history point, what a return there must restore: the place of every voice sounding then
//   and the limiter's gain (the queued buffers themselves do not change until the next
//   command, and a command taken up clears the history). rewind() returns to the nearest
//   point, and the frames rendered again from there are those a render with the new commands
//   taken up at that point gives. A buffer counts as finished for the control side
//   (queuedBuffers, and whoever frees buffers after it) only once no point left in the history
//   could bring it back.
// - The output's worker thread: device events; the engine updates its state and calls the
//   route-change handler there.
// - Buffer lifetime: the engine owns no buffer. A buffer handed to a node stays reachable by
//   the render thread while a command carries it or a node's queue holds it. To free one, the
//   control side first makes sure no later command can carry it (the sample player drops it
//   from its cache), then takes a RenderMark and keeps the buffer until renderPassed(mark):
//   by then the render thread has published, for every node, that everything scheduled before
//   the mark has left its queue, and has taken up every reset before the mark. The render
//   thread only publishes (atomic stores); the check and the freeing run on a control thread.
// Whether the main mixer ends in the safety limiter. Only tests of the graph's arithmetic turn it
// off, to tell frames apart by values far past full scale.
enum class MasterLimit { on, off };

const char* toString(MasterLimit limit);

class AudioEngine final : private AudioRenderSource {
public:
    static constexpr std::size_t kBlockFrames = 256;
    static constexpr std::size_t kDefaultRingCapacity = 4096;
    // Frames between two history points: a rewind lands at most this much later than asked
    // (0.67 ms), and the render works in blocks no longer than this while a history is kept.
    static constexpr std::size_t kHistoryStep = 32;

    // Attaches itself to `output`; both `output` and `log` must outlive the engine.
    AudioEngine(AudioOutput& output, LogSink& log, std::size_t ringCapacity = kDefaultRingCapacity,
                MasterLimit limit = MasterLimit::on);
    // Closes the output, so no render call outlives the engine.
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Graph building: before the first start only (the render thread reads the node lists
    // without a lock). References stay valid for the engine's lifetime.
    MixerNode& mainMixer() { return *mixers_.front(); }
    MixerNode& createMixer(); // connected to the main mixer
    PlayerNode& createPlayer(MixerNode& destination);
    const std::vector<std::unique_ptr<PlayerNode>>& players() const { return players_; }

    // Starts (or resumes) the output. Fails, saying why, when the output could not start; the
    // output then keeps retrying by itself and the route-change handler hears when it
    // succeeded. Calling it while running succeeds and does nothing.
    Result<void> start();
    // From paused only: resumes the output with a message that waits for nobody (AudioOutput::
    // resume) and returns true once running. False, changing nothing, in any other state or when
    // the output needs a real start. Safe on an input thread.
    bool resume();
    // Stops rendering and releases the output stream; graph and queued buffers stay.
    void pause();
    // Stops rendering and stops every player node, discarding everything queued.
    void stop();
    // Stops every player node and discards everything queued, leaving the output and the state
    // alone (a failed start keeps the output retrying, with nothing stale queued for its return).
    void discardQueued();
    bool isRunning() const { return state() == EngineState::running; }
    EngineState state() const;

    // The output's current format (the device's own rate and channels, 0 channels when none).
    AudioStreamFormat outputFormat() const { return output_.format(); }

    // Called from the output's worker thread whenever the device was lost or came back (the
    // owner restarts then); never from the render thread. Set before the first start.
    void setRouteChangeHandler(std::function<void(AudioOutputEvent)> handler);

    // Commands refused because the ring was full or a node's queue was full, since creation.
    std::uint64_t droppedCommands() const { return dropped_.load(std::memory_order_relaxed); }

    // A point in the command stream, taken on the control side. Every buffer handed to a node
    // before it is out of the render thread's reach once renderPassed(mark) is true (provided no
    // command after the mark carried it): each node has published that the buffers scheduled
    // on it before the mark have left its queue, or a reset at or after the mark has been taken
    // up. Control side, like every node operation.
    struct RenderMark {
        std::size_t pushed = 0;                       // commands handed over before the mark
        std::size_t resetMark = 0;                    // the last reset before the mark
        std::vector<std::uint64_t> sequenceThrough{}; // per node: the last buffer to wait for
    };
    RenderMark markRender() const;
    bool renderPassed(const RenderMark& mark) const;

private:
    friend class PlayerNode;
    friend class MixerNode;
    struct Command {
        enum class Op : std::uint8_t { play, stop, schedule };
        Op op;
        bool loops;
        bool placed;
        std::uint16_t node;
        const AudioBuffer* buffer;
        std::uint64_t sequence;
        Placement placement; // schedule with `placed` only
        float rate;          // schedule: the playback rate (PlayerNode::scheduleBuffer)
    };

    // Control side: hands a command to the render thread; false (counted, logged) when full.
    bool send(const Command& command);
    void refuse(const char* what);
    void onOutputEvent(AudioOutputEvent event);

    // Render thread.
    void render(float* out, std::size_t frames) noexcept override;
    void keepHistory(std::size_t frames) override;
    void renderHolding(float* out, std::size_t frames) noexcept override;
    bool hasQueuedChanges() const noexcept override;
    std::size_t rewind(std::size_t frames) noexcept override;
    void renderFrames(float* out, std::size_t frames) noexcept;
    void recordHistoryPoint() noexcept;
    // Publishes to the control side the buffers that no history point can bring back.
    void publishFinished() noexcept;
    void applyCommands() noexcept;
    void apply(const Command& command) noexcept;
    void resetAllPlayers() noexcept;
    // Mixes `frames` (at most kBlockFrames) into `out`, interleaved left / right.
    void renderBlock(float* out, std::size_t frames) noexcept;

    AudioOutput& output_;
    LogSink& log_;
    std::vector<std::unique_ptr<MixerNode>> mixers_; // [0] is the main mixer
    std::vector<std::unique_ptr<PlayerNode>> players_;
    SpscRing<Command> ring_;

    // Control side.
    std::atomic<std::uint64_t> dropped_{0};
    // Push count at the last stop(): render discards commands pushed before it and resets
    // every player. Released by the control side, acquired by the render thread.
    std::atomic<std::size_t> resetMark_{0};

    // State shared with the output's worker thread.
    mutable std::mutex stateLock_;
    EngineState state_ = EngineState::stopped;
    std::function<void(AudioOutputEvent)> routeChangeHandler_;

    // Render thread only.
    std::vector<float> mainLeft_; // the main mixer's block, per channel, sized once
    std::vector<float> mainRight_;
    std::vector<float> varispeed_; // one voice's block read at its rate, sized once
    std::size_t appliedResetMark_ = 0;
    // The render thread's acknowledgement of appliedResetMark_, for renderPassed.
    std::atomic<std::size_t> resetTakenUp_{0};
    const MasterLimit limit_;
    PeakLimiter limiter_{kEngineSampleRate}; // the last stage of the main mixer
    std::uint64_t position_ = 0;             // frames rendered since creation, less rewinds

    // The rewind history: a ring of points, oldest first, each with its voices in
    // historyVoices_[slot * players_.size() ...]. Sized by the first start (players are known
    // then), read and written by the render thread only afterwards.
    struct VoicePoint {
        std::size_t position;   // PlayerNode::position_
        std::uint64_t finished; // PlayerNode::renderFinished_
        std::uint16_t node;
        std::uint8_t head;
        std::uint8_t count;
    };
    struct HistoryPoint {
        std::uint64_t frame; // the render position it was recorded at
        float limiterState;  // PeakLimiter::state()
        std::size_t voices;  // the voices sounding there, in node order
    };
    std::size_t historyFrames_ = 0; // keepHistory's request; 0: no history, no rewinds
    std::vector<HistoryPoint> history_;
    std::vector<VoicePoint> historyVoices_;
    std::size_t historyOldest_ = 0;
    std::size_t historyCount_ = 0;
    bool publishPending_ = false; // a buffer finished that the control side was not told of
};

} // namespace kivo
