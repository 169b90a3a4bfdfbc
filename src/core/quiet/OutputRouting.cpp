#include "core/quiet/OutputRouting.h"

#include "core/util/MainThread.h"

#include <utility>

namespace kivo {

OutputRouting::OutputRouting(AudioOutput& output, MainQueue& mainQueue, QuietState& quiet,
                             LogSink& log, AppSettings& settings)
    : output_(output), quiet_(quiet), log_(log), self_(std::make_shared<OutputRouting*>(this)) {
    assertMainThread();
    // Both streams deliver the stored value at once.
    settings_.push_back(
        settings.outputDeviceChanges([this](const std::string& name) { choose(name); }));
    settings_.push_back(
        settings.outputOnlyChanges([this](const OutputOnly& only) { restrictTo(only); }));
    output_.watchDevices(
        [weak = std::weak_ptr<OutputRouting*>(self_), &mainQueue](const OutputDevices& devices) {
            mainQueue.post([weak, devices] {
                if (auto self = weak.lock()) {
                    (**self).take(devices);
                }
            });
        });
}

OutputRouting::~OutputRouting() {
    output_.watchDevices(nullptr);
    self_.reset();
    quiet_.clear(QuietReason::notOnHeadphones);
    quiet_.clear(QuietReason::notOnSpeakers);
}

bool OutputRouting::chosenMissing() const {
    return !chosen_.empty() && devices_.known && devices_.find(chosen_) == nullptr;
}

const OutputDevice* OutputRouting::playingOn() const {
    if (!devices_.known) {
        return nullptr;
    }
    return devices_.find(!devices_.current.empty() ? devices_.current
                                                   : wantedDevice(devices_, chosen_));
}

Subscription OutputRouting::changes(std::function<void()> observer) {
    assertMainThread();
    return changed_.subscribe(std::move(observer));
}

Subscription OutputRouting::bluetoothOutputs(std::function<void(const OutputDevice&)> observer) {
    assertMainThread();
    return bluetooth_.subscribe(std::move(observer));
}

void OutputRouting::take(OutputDevices devices) {
    assertMainThread();
    if (devices == devices_) {
        return;
    }
    devices_ = std::move(devices);
    everKnown_ = everKnown_ || devices_.known;
    logChanges();
    evaluate();
    changed_.emit();
}

void OutputRouting::choose(std::string name) {
    if (name == chosen_) {
        return;
    }
    chosen_ = std::move(name);
    loggedMissing_ = false; // a new choice: its absence is news, the old one's return is not
    output_.setDevice(chosen_);
    logChanges();
    evaluate();
    changed_.emit();
}

void OutputRouting::restrictTo(OutputOnly only) {
    if (only == only_) {
        return;
    }
    only_ = only;
    evaluate();
    changed_.emit();
}

void OutputRouting::evaluate() {
    const auto hold = [this](QuietReason reason, bool holds) {
        if (holds) {
            quiet_.report(reason, QuietScope::allSounds());
        } else {
            quiet_.clear(reason);
        }
    };
    if (only_ == OutputOnly::anyDevice) {
        hold(QuietReason::notOnHeadphones, false);
        hold(QuietReason::notOnSpeakers, false);
        return;
    }
    if (!devices_.known && everKnown_) {
        return; // the server is away: nothing plays anyway, and the verdict holds until it is back
    }
    const OutputDevice* device = playingOn();
    const OutputForm form = device != nullptr ? device->form : OutputForm::unknown;
    hold(QuietReason::notOnHeadphones,
         only_ == OutputOnly::headphones && form != OutputForm::headphones);
    hold(QuietReason::notOnSpeakers, only_ == OutputOnly::speakers && form != OutputForm::speakers);
}

void OutputRouting::logChanges() {
    if (!devices_.known) {
        return;
    }
    if (chosenMissing() && !loggedMissing_) {
        log_.write("Output device \"" + chosen_ +
                   "\" is not connected — playing on the system default until it is back.");
        loggedMissing_ = true;
    } else if (!chosenMissing() && loggedMissing_ && !chosen_.empty()) {
        log_.write("Output device \"" + chosen_ + "\" is back — playing on it again.");
        loggedMissing_ = false;
    }
    const OutputDevice* device = playingOn();
    if (device == nullptr || device->name == loggedPlayingOn_) {
        return;
    }
    loggedPlayingOn_ = device->name;
    log_.write("Sound plays on \"" + device->description + "\" (" + device->name + ", " +
               std::string(toString(device->form)) + (device->bluetooth ? ", Bluetooth" : "") +
               ").");
    if (device->bluetooth && bluetoothSeen_.insert(device->name).second) {
        bluetooth_.emit(*device);
    }
}

} // namespace kivo
