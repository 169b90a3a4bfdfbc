// `kivo demo`: replays the bundled demo trace to the sound device, or renders it to a file.
#include "kivo/ResourceDirectory.h"
#include "kivo/cli/Command.h"
#include "kivo/cli/ReplayRun.h"
#include "kivo/cli/StopSignals.h"
#include "kivo/cli/TraceFile.h"

#include <cmath>
#include <ostream>

namespace kivo::cli {

namespace {

int runDemo(const Arguments& arguments, const Context& context) {
    StopSignals stopSignals;
    const auto resources =
        findResourceDirectory(context.executable, arguments.value("--resources"));
    if (!resources) {
        context.err << "kivo demo: " << resources.error() << "\n";
        return kExitFailure;
    }
    int status = kExitOk;
    const auto events = loadTraceFile(*resources / "demo.jsonl", context.err, status);
    if (!events.has_value()) {
        return status;
    }
    ReplayOptions options;
    options.resourceDir = *resources;
    options.stopSignals = &stopSignals;
    const double seconds = events->empty() ? 0.0 : events->back().t;
    options.onPlaying = [&context, seconds] {
        context.out << "kivo demo: playing a " << std::lround(seconds)
                    << " s tour of the sounds: scrolling, typing, clicks, a drag and two swipes"
                    << std::endl;
    };
    switch (playTrace(*events, options, context.err)) {
    case LivePlayback::played:
        return kExitOk;
    case LivePlayback::failed:
        return kExitFailure;
    case LivePlayback::noDevice:
        break;
    }
    const std::filesystem::path file = "kivo-demo.wav";
    status = renderTrace(*events, file, options, context.err);
    if (status == kExitOk) {
        context.out << "kivo demo: no sound device could be opened; rendered the demo to "
                    << std::filesystem::absolute(file).string() << " instead" << std::endl;
    }
    return status;
}

const CommandRegistration registration{{
    "demo",
    "",
    "a short tour of every sound, played to the sound device (or kivo-demo.wav)",
    0,
    0,
    {
        {"--resources", "DIR", "take samples and the demo trace from DIR"},
        {"--help", "", "describe this command"},
    },
    runDemo,
    {},
}};

} // namespace

} // namespace kivo::cli
