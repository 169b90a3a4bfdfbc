#pragma once

#include "core/ports/AudioOutput.h"

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace kivo {

// An output without a device: the caller pulls frames, and the attached source renders them
// on the caller's thread. Used by unit tests and to render a replay to a file, sample-exact and
// deterministic (the same requests and pulls give the same samples on every run).
//
// It also plays the device for tests: start failures, a lost device and its return, another
// device format. Threads: one thread drives everything (pull included); device events are
// delivered on that thread from loseDevice/restoreDevice, as a real output would from its
// worker thread.
class OfflineAudioOutput final : public AudioOutput {
public:
    explicit OfflineAudioOutput(int periodFrames = 128);

    void attach(AudioRenderSource& source, EventHandler handler) override;
    Result<void> start() override;
    bool resume() override;
    void pause() override;
    void close() override;
    bool isRunning() const override { return state_ == State::running; }
    AudioStreamFormat format() const override;
    // Records the device asked for; plays on nothing else.
    void setDevice(std::string name) override { device_ = std::move(name); }
    void watchDevices(DevicesHandler handler) override { devicesHandler_ = std::move(handler); }

    // Renders `out.size() / 2` frames into `out`, interleaved left / right, while running;
    // writes silence (and renders nothing) while paused, closed, lost or retrying, as a
    // released stream would.
    void pullStereo(std::span<float> out);
    std::vector<float> pullStereo(std::size_t frames);
    // The same, keeping only the left channel: `out.size()` frames. While nothing is placed
    // both channels are the mono mix, so this is that mix.
    void pull(std::span<float> out);
    std::vector<float> pull(std::size_t frames);
    // Pulls the left channel in period-sized calls, as a device would.
    std::vector<float> pullPeriods(std::size_t periods);
    std::size_t framesPulled() const { return framesPulled_; }

    // The next `count` start calls fail (a missing device).
    void failNextStarts(int count) { failStarts_ = count; }
    // The device vanishes: stops pulling, reports deviceLost, and retries until
    // restoreDevice().
    void loseDevice();
    // The retry succeeds: if a start was wanted, pulling resumes and deviceRestored is
    // reported.
    void restoreDevice();
    // What the device reports from now on (a route change to another device); format() tells
    // it while a device is open (running or paused), 0 otherwise, as a real output does.
    void setDeviceFormat(int sampleRate, int channels);

    // Whether a paused stream resumes with a message (true, the default, as on a pulse or
    // PipeWire server) or only by a new start (false, as an output whose pause closes the
    // device).
    void setResumable(bool resumable) { resumable_ = resumable; }
    // Runs inside every start call, before its outcome: lets a test act while a caller waits
    // for an open.
    void setStartHook(std::function<void()> hook) { startHook_ = std::move(hook); }

    // The device last asked for with setDevice ("" before any).
    const std::string& deviceAsked() const { return device_; }
    // Reports `devices` to the devices handler, on the calling thread as a real output would on
    // its worker thread; false when no handler listens.
    bool reportDevices(const OutputDevices& devices) {
        if (!devicesHandler_) {
            return false;
        }
        devicesHandler_(devices);
        return true;
    }

    int startCalls() const { return startCalls_; }
    int resumeCalls() const { return resumeCalls_; }
    int pauseCalls() const { return pauseCalls_; }
    bool isRetrying() const { return state_ == State::retrying; }

private:
    enum class State { closed, running, paused, retrying, lost };

    AudioRenderSource* source_ = nullptr;
    EventHandler handler_;
    State state_ = State::closed;
    int periodFrames_;
    int deviceRate_ = kEngineSampleRate;
    int deviceChannels_ = 2;
    int failStarts_ = 0;
    bool resumable_ = true;
    std::function<void()> startHook_;
    std::string device_;
    DevicesHandler devicesHandler_;
    int startCalls_ = 0;
    int resumeCalls_ = 0;
    int pauseCalls_ = 0;
    std::size_t framesPulled_ = 0;
    std::vector<float> stereo_; // pull's interleaved frames; sized for a period up front
};

} // namespace kivo
