// Feeds arbitrary bytes to the trace reader as `kivo replay` reads a file. A crash, a sanitizer
// report, an accepted trace that breaks the reader's promises (times never decreasing, every
// event written back in the current version reads as the same event), or a refusal that does
// not name its line and a reason is a finding.
#include "core/trace/TraceReader.h"
#include "core/trace/TraceWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    const auto result = kivo::readTrace(in);
    if (!result) {
        // "LINE: reason", the line counted from 1 (a string stream never fails to read).
        const std::string& refusal = result.error();
        const std::size_t colon = refusal.find(": ");
        if (refusal.empty() || refusal[0] < '1' || refusal[0] > '9' || colon == std::string::npos ||
            colon + 2 == refusal.size()) {
            std::abort();
        }
        return 0;
    }
    double previous = 0.0;
    for (const kivo::TraceEvent& event : result->events) {
        if (event.t < previous || event.t < 0.0) {
            std::abort();
        }
        previous = event.t;
        const auto again =
            kivo::parseTraceLine(kivo::formatTraceLine(event), kivo::kCurrentTraceVersion);
        if (!again || again->kind != event.kind || again->t != event.t ||
            !(again->interaction == event.interaction) || !(again->touch == event.touch)) {
            std::abort();
        }
    }
    return 0;
}
