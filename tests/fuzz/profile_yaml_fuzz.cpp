// Feeds arbitrary bytes to the profile.yaml pack reader and so to yaml-cpp beneath it. A crash,
// a sanitizer report, a stack overflow, a refusal without a reason, or an accepted profile that
// breaks the readers' promises (PackModelPromises.h) is a finding.
#include "PackModelPromises.h"
#include "core/soundpack/PackReaders.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto result = kivo::readProfileYaml(text);
    if (!result) {
        if (result.error().empty()) {
            std::abort();
        }
        return 0;
    }
    kivo::fuzz::checkModel(*result);
    return 0;
}
