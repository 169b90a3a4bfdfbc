// Feeds arbitrary bytes to the trace reader as `kivo replay` reads a file. A crash, a sanitizer
// report, an accepted trace that breaks the reader's promises (times never decreasing, every
// event written back in the current version reads as the same event), or a refusal without a
// reason is a finding.
#include "core/trace/TraceReader.h"
#include "core/trace/TraceWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <variant>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    const kivo::TraceReadResult result = kivo::readTrace(in);
    if (result.error.has_value()) {
        if (result.error->reason.empty() || result.error->line == 0 || !result.events.empty()) {
            std::abort();
        }
        return 0;
    }
    double previous = 0.0;
    for (const kivo::TraceEvent& event : result.events) {
        if (event.t < previous || event.t < 0.0) {
            std::abort();
        }
        previous = event.t;
        const auto again =
            kivo::parseTraceLine(kivo::formatTraceLine(event), kivo::kCurrentTraceVersion);
        const auto* reread = std::get_if<kivo::TraceEvent>(&again);
        if (reread == nullptr || reread->kind != event.kind || reread->t != event.t ||
            !(reread->interaction == event.interaction) || !(reread->touch == event.touch)) {
            std::abort();
        }
    }
    return 0;
}
