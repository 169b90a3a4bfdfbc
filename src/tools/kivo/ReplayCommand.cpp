// `kivo replay TRACE.jsonl`: feeds a recorded trace through the feedback pipeline.
#include "tools/kivo/Command.h"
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
    context.err << "kivo replay: the sound pipeline is not part of this build yet\n";
    return kExitFailure;
}

const CommandRegistration registration{{
    "replay",
    "TRACE.jsonl",
    "play a recorded input trace through the feedback pipeline",
    1,
    1,
    {
        {"--render", "OUT.wav", "render offline on a virtual clock to a 48 kHz WAV file"},
        {"--pulses", "OUT.jsonl", "write every accepted haptic pulse as {\"t\",\"pattern\"}"},
        {"--settings", "FILE", "use this settings file instead of the defaults"},
        {"--resources", "DIR", "take samples from DIR instead of the installed ones"},
        {"--help", "", "describe this command"},
    },
    runReplay,
}};

} // namespace

} // namespace kivo::cli
