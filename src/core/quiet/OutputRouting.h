#pragma once

// Sound only where the user wants it: which output device Kivo plays on, and whether it is one
// the user allows. It follows the outputDevice and outputOnly settings and the devices the
// output reports (AudioOutput::watchDevices, the sound server's own events):
//   - outputDevice "" follows the system default; a device's stable name asks the output to
//     play there (AudioOutput::setDevice). While that device is not connected the output plays
//     on the default and this logs one line; when it comes back the output moves back there by
//     itself and this logs that it is back.
//   - outputOnly headphones / speakers: while the device Kivo plays on is not of that kind (or
//     nothing tells which kind it is), the quiet reason notOnHeadphones / notOnSpeakers holds,
//     silencing every sound (pulses stay: they are felt, not heard). Which device counts: the
//     one the stream is on, else the one it is headed for. While the server cannot be reached
//     the verdict stays as it was; before it was ever reached, nothing is known, so it is quiet.
//   - Each time the device Kivo plays on changes, one log line names it; the first time in a
//     run it is a Bluetooth device, bluetoothOutputs' observers hear of it (the tray says once
//     that such a device adds a delay of its own).
//
// Threads: main thread only, for every member function and every observer. The output's
// device reports arrive on its worker thread and are posted to the main queue; a report still
// queued when this object goes does nothing.

#include "core/model/OutputDevice.h"
#include "core/ports/AudioOutput.h"
#include "core/ports/LogSink.h"
#include "core/ports/MainQueue.h"
#include "core/quiet/QuietState.h"
#include "core/settings/AppSettings.h"
#include "core/settings/ChangeSignal.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kivo {

class OutputRouting {
public:
    // Asks `output` for its devices and plays on the stored choice from now on. Every argument
    // must outlive this object.
    OutputRouting(AudioOutput& output, MainQueue& mainQueue, QuietState& quiet, LogSink& log,
                  AppSettings& settings);
    // Stops the output's reports (none runs after this) and clears this object's reasons.
    ~OutputRouting();
    OutputRouting(const OutputRouting&) = delete;
    OutputRouting& operator=(const OutputRouting&) = delete;

    // The devices as last reported (known false until the output first could tell).
    const OutputDevices& devices() const { return devices_; }
    // The outputDevice setting: a stable name, or "" for the system default.
    const std::string& chosen() const { return chosen_; }
    // A device is chosen, the devices are known, and it is not among them.
    bool chosenMissing() const;
    // The device Kivo plays on: where its stream is, else where it is headed; null while that
    // is not known.
    const OutputDevice* playingOn() const;

    // observer() after every change of what the accessors above return; not at subscription.
    [[nodiscard]] Subscription changes(std::function<void()> observer);
    // observer(device) the first time in this run that the device Kivo plays on is a Bluetooth
    // device (once per device name); not at subscription.
    [[nodiscard]] Subscription bluetoothOutputs(std::function<void(const OutputDevice&)> observer);

private:
    void take(OutputDevices devices);
    void choose(std::string name);
    void restrictTo(OutputOnly only);
    void evaluate();
    void logChanges();

    AudioOutput& output_;
    QuietState& quiet_;
    LogSink& log_;
    OutputDevices devices_;
    bool everKnown_ = false;
    std::string chosen_;
    OutputOnly only_ = OutputOnly::anyDevice;
    bool loggedMissing_ = false;  // the chosen device's absence was logged, its return is not
    std::string loggedPlayingOn_; // the device the last "plays on" line named
    std::set<std::string> bluetoothSeen_;
    ChangeSignal<> changed_;
    ChangeSignal<const OutputDevice&> bluetooth_;
    std::vector<Subscription> settings_;
    // Held weakly by the reports posted from the output's thread; reset first when going.
    std::shared_ptr<OutputRouting*> self_;
};

} // namespace kivo
