// `kivo demo`: replays the bundled demo trace to the sound device, or renders it to a file.
#include "tools/kivo/Command.h"
#include "tools/kivo/ResourceDirectory.h"
#include "tools/kivo/TraceFile.h"

#include <ostream>

namespace kivo::cli {

namespace {

int runDemo(const Arguments& arguments, const Context& context) {
    const auto resources =
        findResourceDirectory(context.executable, arguments.value("--resources"));
    if (!resources.directory.has_value()) {
        context.err << "kivo demo: " << resources.error << "\n";
        return kExitFailure;
    }
    int status = kExitOk;
    const auto events = loadTraceFile(*resources.directory / "demo.jsonl", context.err, status);
    if (!events.has_value()) {
        return status;
    }
    context.err << "kivo demo: the sound pipeline is not part of this build yet\n";
    return kExitFailure;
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
}};

} // namespace

} // namespace kivo::cli
