// `kivo record TRACE.jsonl`: writes live input as a trace until interrupted.
#include "core/input/FirstAvailableInputSource.h"
#include "core/input/GlobalInputDetector.h"
#include "core/input/TraceRecorder.h"
#include "core/util/ApplicationId.h"
#include "kivo/cli/Command.h"
#include "kivo/cli/StopSignals.h"
#include "platform/linux/evdev/EvdevContactFrameSource.h"
#include "platform/linux/evdev/EvdevInputSource.h"
#include "platform/linux/system/MonotonicClock.h"
#include "platform/linux/system/SyslogLogSink.h"
#include "platform/linux/x11/XInput2Source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <fstream>
#include <optional>
#include <ostream>
#include <vector>

namespace kivo::cli {

namespace {

std::vector<InputSource*> chooseSources(const std::string& which, InputSource& evdev,
                                        InputSource& x11) {
    if (which == "evdev") {
        return {&evdev};
    }
    if (which == "xinput2") {
        return {&x11};
    }
    return {&evdev, &x11};
}

// Creates (or empties) the trace file. With real key codes in it the file is a key log, so it
// is readable by its owner only, whatever the umask and whatever mode an old file had.
bool createTraceFile(const std::string& path, bool keyLog) {
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, keyLog ? 0600 : 0666);
    if (fd < 0) {
        return false;
    }
    const bool moded = !keyLog || ::fchmod(fd, 0600) == 0;
    return ::close(fd) == 0 && moded;
}

int runRecord(const Arguments& arguments, const Context& context) {
    const std::string& path = arguments.positional().front();
    const std::string which = arguments.value("--source").value_or("auto");
    if (which != "auto" && which != "evdev" && which != "xinput2") {
        context.err << "kivo record: --source must be auto, evdev or xinput2, not \"" << which
                    << "\"\n";
        return kExitBadInput;
    }
    double seconds = 0.0;
    if (const auto duration = arguments.value("--duration")) {
        const auto [end, error] =
            std::from_chars(duration->data(), duration->data() + duration->size(), seconds);
        if (error != std::errc() || end != duration->data() + duration->size() || seconds <= 0.0) {
            context.err << "kivo record: --duration needs a positive number of seconds\n";
            return kExitBadInput;
        }
    }
    // Before any thread starts: SIGINT, SIGTERM and SIGHUP end the recording as its end does.
    StopSignals stopSignals;

    MonotonicClock clock;
    SyslogLogSink log(stderr);
    // The file is created only once input can be read, so a failed start clobbers nothing; until
    // then events have nowhere to go and are dropped.
    std::ofstream out;
    std::optional<TraceRecorder> recorder;
    std::atomic<TraceRecorder*> live{nullptr};
    evdev::EvdevInputSource evdevSource({}, &log);
    XInput2Source x11Source;
    FirstAvailableInputSource source(chooseSources(which, evdevSource, x11Source));
    GlobalInputDetector detector(source, clock, log, std::string(kApplicationId) + ".InputTap");
    detector.setHandlers(
        [&](const ScrollEvent& e) {
            if (TraceRecorder* r = live.load(std::memory_order_acquire)) {
                r->record(e);
            }
        },
        [&](const InteractionEvent& e) {
            if (TraceRecorder* r = live.load(std::memory_order_acquire)) {
                r->record(e);
            }
        });
    if (!detector.start()) {
        context.err << "kivo record: no input source could start (see the lines above)\n";
        return kExitFailure;
    }
    const bool includeKeys = arguments.has("--include-keys");
    if (createTraceFile(path, includeKeys)) {
        out.open(path, std::ios::out | std::ios::trunc);
    }
    if (!out.is_open() || !out) {
        detector.stop();
        context.err << "kivo record: cannot write " << path << "\n";
        return kExitFailure;
    }
    recorder.emplace(out, clock, includeKeys);
    live.store(&*recorder, std::memory_order_release);

    evdev::EvdevContactFrameSource touchpads({}, &log);
    std::size_t touchpadCount = 0;
    if (which != "xinput2" && touchpads.open() == ContactFrameSource::Availability::available) {
        touchpadCount =
            touchpads.startDevices([&](const ContactFrame& f) { recorder->record(f); }).value_or(0);
    }
    context.err << "kivo record: recording from " << source.activeName() << " (" << touchpadCount
                << " touchpads) to " << path << "; Ctrl-C stops" << std::endl;

    stopSignals.waitFor(seconds);
    touchpads.stopDevices();
    detector.stop();
    out.close();
    if (!recorder->good() || !out) {
        context.err << "kivo record: writing " << path << " failed\n";
        return kExitFailure;
    }
    context.err << "kivo record: " << recorder->lineCount() << " events written to " << path
                << "\n";
    return kExitOk;
}

const CommandRegistration registration{{
    "record",
    "TRACE.jsonl",
    "write live input as a trace (key codes reduced to their sound kind)",
    1,
    1,
    {
        {"--include-keys", "", "keep the real key codes (the trace then logs what was typed)"},
        {"--source", "auto|evdev|xinput2",
         "read this input source (default: the first that works)"},
        {"--duration", "SECONDS", "stop after this long instead of at Ctrl-C"},
        {"--help", "", "describe this command"},
    },
    runRecord,
    {},
}};

} // namespace

} // namespace kivo::cli
