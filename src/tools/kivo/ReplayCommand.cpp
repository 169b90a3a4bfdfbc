// `kivo replay TRACE.jsonl`: feeds a recorded trace through the feedback pipeline.
#include "tools/kivo/Command.h"
#include "tools/kivo/ReplayRun.h"
#include "tools/kivo/ResourceDirectory.h"
#include "tools/kivo/TraceFile.h"

#include <ostream>

namespace kivo::cli {

namespace {

int runReplay(const Arguments& arguments, const Context& context) {
    int status = kExitOk;
    const auto events = loadTraceFile(arguments.positional().front(), context.err, status);
    if (!events.has_value()) {
        return status;
    }
    const auto resources =
        findResourceDirectory(context.executable, arguments.value("--resources"));
    if (!resources.directory.has_value()) {
        context.err << "kivo replay: " << resources.error << "\n";
        return kExitFailure;
    }
    ReplayOptions options;
    options.resourceDir = *resources.directory;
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
         "render offline, sample-exact, to a 48 kHz mono 32-bit float WAV file"},
        {"--pulses", "OUT.jsonl", "write every accepted haptic pulse as {\"t\",\"pattern\"}"},
        {"--settings", "FILE", "use this settings file instead of the defaults"},
        {"--resources", "DIR", "take samples from DIR instead of the installed ones"},
        {"--help", "", "describe this command"},
    },
    runReplay,
}};

} // namespace

} // namespace kivo::cli
