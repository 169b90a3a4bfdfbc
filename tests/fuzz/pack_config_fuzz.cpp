// Feeds arbitrary bytes to the keyboard sound pack's config.json reader (both of its formats).
// A crash, a sanitizer report, a refusal without a reason, or an accepted config that breaks
// the readers' promises (PackModelPromises.h: keys ascending and unique, each with a take,
// every file name inside the pack, slices finite, positive and within the limit, takes and
// files within their limits, options within 0 … 1) is a finding.
#include "PackModelPromises.h"
#include "core/soundpack/PackReaders.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto result = kivo::readConfigJson(text);
    if (!result) {
        if (result.error().empty()) {
            std::abort();
        }
        return 0;
    }
    kivo::fuzz::checkModel(*result);
    return 0;
}
