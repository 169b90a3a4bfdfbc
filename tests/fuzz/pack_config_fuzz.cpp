// Feeds arbitrary bytes to the keyboard sound pack's config.json reader. A crash, a sanitizer
// report, a refusal without a reason, or an accepted config that breaks the reader's promises
// (key codes ascending and unique, every file name inside the pack, slices finite, positive and
// within the limit, a single pack with its sound) is a finding.
#include "core/soundpack/PackConfig.h"
#include "core/soundpack/PackLimits.h"
#include "core/soundpack/PackNames.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto result = kivo::parsePackConfig(text);
    if (!result) {
        if (result.error().empty()) {
            std::abort();
        }
        return 0;
    }
    const auto& config = *result;
    const bool single = config.layout == kivo::PackLayout::single;
    if (single && config.sound.empty()) {
        std::abort();
    }
    if (!config.sound.empty() && !kivo::isSafePackFileName(config.sound)) {
        std::abort();
    }
    for (std::size_t i = 0; i < config.defines.size(); ++i) {
        const auto& define = config.defines[i];
        if (i > 0 && config.defines[i - 1].scanCode >= define.scanCode) {
            std::abort();
        }
        if (single) {
            if (!define.slice || !std::isfinite(define.slice->startMs) ||
                define.slice->startMs < 0.0 || !(define.slice->durationMs > 0.0) ||
                define.slice->durationMs > kivo::pack_limits::kMaxSliceMs) {
                std::abort();
            }
        } else if (!kivo::isSafePackFileName(define.file)) {
            std::abort();
        }
    }
    if (kivo::referencedFiles(config).size() > kivo::pack_limits::kMaxFiles) {
        std::abort();
    }
    return 0;
}
