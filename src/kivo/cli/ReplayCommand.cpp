// `kivo replay TRACE.jsonl`: feeds a recorded trace through the feedback pipeline.
#include "kivo/ResourceDirectory.h"
#include "kivo/cli/Command.h"
#include "kivo/cli/ReplacementFile.h"
#include "kivo/cli/ReplayRun.h"
#include "kivo/cli/StopSignals.h"
#include "kivo/cli/TraceFile.h"

#include <charconv>
#include <cmath>
#include <ostream>

namespace kivo::cli {

namespace {

// The files the replay reads and writes; an output that is also an input or the other output
// would be destroyed by the run, so such a command line is refused.
Result<void> distinctFiles(const Arguments& arguments) {
    std::vector<NamedPath> paths{{"the trace", arguments.positional().front()}};
    for (const char* option : {"--settings", "--render", "--pulses"}) {
        if (const auto value = arguments.value(option)) {
            paths.push_back({option, *value});
        }
    }
    return requireDistinctFiles(paths);
}

int runReplay(const Arguments& arguments, const Context& context) {
    if (const auto distinct = distinctFiles(arguments); !distinct) {
        context.err << "kivo replay: " << distinct.error() << "\n";
        return kExitBadInput;
    }
    double maxDuration = kDefaultMaxRenderSeconds;
    if (const auto text = arguments.value("--max-duration")) {
        const auto [end, error] =
            std::from_chars(text->data(), text->data() + text->size(), maxDuration);
        if (error != std::errc() || end != text->data() + text->size() || !(maxDuration > 0.0) ||
            !std::isfinite(maxDuration)) {
            context.err << "kivo replay: --max-duration needs a positive number of seconds\n";
            return kExitBadInput;
        }
    }
    StopSignals stopSignals;
    int status = kExitOk;
    const std::string& traceFile = arguments.positional().front();
    const auto events = loadTraceFile(traceFile, context.err, status);
    if (!events.has_value()) {
        return status;
    }
    const double length = events->empty() ? 0.0 : events->back().t;
    if (arguments.has("--render") && length > maxDuration) {
        context.err << "kivo replay: " << traceFile << " lasts " << length
                    << " s, longer than --max-duration " << maxDuration
                    << " s; give a larger --max-duration to render it\n";
        return kExitBadInput;
    }
    const auto resources =
        findResourceDirectory(context.executable, arguments.value("--resources"));
    if (!resources) {
        context.err << "kivo replay: " << resources.error() << "\n";
        return kExitFailure;
    }
    ReplayOptions options;
    options.resourceDir = *resources;
    options.stopSignals = &stopSignals;
    if (const auto settings = arguments.value("--settings")) {
        options.settingsFile = *settings;
    }
    if (const auto pulses = arguments.value("--pulses")) {
        options.pulsesFile = *pulses;
    }
    if (const auto render = arguments.value("--render")) {
        return renderTrace(*events, *render, options, context.err);
    }
    switch (playTrace(*events, options, context.err)) {
    case LivePlayback::played:
        return kExitOk;
    case LivePlayback::noDevice:
        context.err << "kivo replay: no sound device could be opened; use --render OUT.wav to "
                       "render to a file\n";
        return kExitFailure;
    case LivePlayback::failed:
        break;
    }
    return kExitFailure;
}

const CommandRegistration registration{{
    "replay",
    "TRACE.jsonl",
    "play a recorded input trace through the feedback pipeline, to the sound device or a file",
    1,
    1,
    {
        {"--render", "OUT.wav",
         "render offline, sample-exact, to a 48 kHz 32-bit float WAV file (mono; stereo when "
         "the settings have spatialSound on)"},
        {"--pulses", "OUT.jsonl", "write every accepted haptic pulse as {\"t\",\"pattern\"}"},
        {"--settings", "FILE", "use this settings file instead of the defaults"},
        {"--resources", "DIR", "take samples from DIR instead of the installed ones"},
        {"--max-duration", "SECONDS",
         "refuse to render a trace longer than this (default 3600; a WAV takes 660 MiB an hour)"},
        {"--help", "", "describe this command"},
    },
    runReplay,
    {},
}};

} // namespace

} // namespace kivo::cli
