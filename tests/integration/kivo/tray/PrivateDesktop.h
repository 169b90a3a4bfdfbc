#pragma once

// A private desktop for one test, nothing shared with the machine: a session bus
// (dbus-daemon), an X server (Xvfb), a PulseAudio with one null sink, and a recorder on that
// sink's monitor. Works as root with no display and no sound card; every server is this test's
// own child and is stopped on destruction.

#include "ChildProcess.h"
#include "XvfbServer.h"
#include "support/kivo_test/PrivateBus.h"
#include "support/kivo_test/TempDir.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace kivo::test {

class PrivateDesktop {
public:
    // `withSound` false leaves PulseAudio out (for tests that play nothing).
    explicit PrivateDesktop(bool withSound = true);
    ~PrivateDesktop();

    // Empty when everything came up; otherwise what did not.
    const std::string& error() const { return error_; }

    const std::filesystem::path& root() const { return dir_.path(); }
    const std::string& busAddress() const { return bus_->address(); }
    const std::string& display() const { return xvfb_.display(); }
    std::filesystem::path configHome() const { return root() / "config"; }
    // The environment a desktop program started in this session gets.
    std::map<std::string, std::string> sessionEnvironment() const;

    // Starts the sound server of a desktop made without one (Kivo's output comes back to it).
    bool startSoundServer() { return startPulse(); }

    // Recording the null sink's monitor: 48 kHz mono signed 16-bit.
    bool startRecording();
    // Frames recorded so far: a mark to look for sound after.
    std::int64_t recordedFrames() const;
    // The largest magnitude (0…1) in the frames recorded after `mark`, waiting up to `window`
    // of recorded time past the mark for it to reach `threshold`.
    double peakAfter(std::int64_t mark, double threshold, std::chrono::milliseconds window) const;

    // Waits until the last `quiet` of recorded audio stayed below `threshold` (a sound that
    // played has ended); false when that did not happen within 10 s.
    bool waitForSilence(double threshold, std::chrono::milliseconds quiet) const;

    // The log of every server, for a failure message.
    std::string logs() const;

private:
    bool startBus();
    bool startPulse();

    TempDir dir_;
    std::string error_;
    std::unique_ptr<PrivateBus> bus_;
    XvfbServer xvfb_;
    std::unique_ptr<ChildProcess> pulse_;
    std::unique_ptr<ChildProcess> recorder_;
};

} // namespace kivo::test
