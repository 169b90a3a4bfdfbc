#pragma once

// What every pack reader promises of a model it accepts (PackModel.h), checked by the pack
// fuzzers: a broken promise aborts, so libFuzzer keeps the input as a finding.

#include "core/soundpack/PackLimits.h"
#include "core/soundpack/PackModel.h"
#include "core/soundpack/PackNames.h"

#include <cmath>
#include <cstdlib>

namespace kivo::fuzz {

inline void checkTakes(const std::vector<PackTake>& takes) {
    if (takes.size() > pack_limits::kMaxTakes) {
        std::abort();
    }
    for (const PackTake& take : takes) {
        if (!isSafePackFileName(take.file)) {
            std::abort();
        }
        if (take.slice && (!std::isfinite(take.slice->startMs) || take.slice->startMs < 0.0 ||
                           !(take.slice->durationMs > 0.0) ||
                           take.slice->durationMs > pack_limits::kMaxSliceMs)) {
            std::abort();
        }
    }
}

inline void checkModel(const PackModel& model) {
    checkTakes(model.fallback.press);
    checkTakes(model.fallback.release);
    for (std::size_t i = 0; i < model.keys.size(); ++i) {
        const PackKeySounds& key = model.keys[i];
        if (i > 0 && model.keys[i - 1].code >= key.code) {
            std::abort();
        }
        if (key.press.empty() && key.release.empty()) {
            std::abort();
        }
        checkTakes(key.press);
        checkTakes(key.release);
    }
    if (model.keys.empty() && model.fallback.press.empty() && model.fallback.release.empty()) {
        std::abort();
    }
    if (referencedFiles(model).size() > pack_limits::kMaxFiles) {
        std::abort();
    }
    for (const auto* option : {&model.options.randomPitch, &model.options.recommendedVolume}) {
        if (*option && !(**option >= 0.0 && **option <= 1.0)) {
            std::abort();
        }
    }
}

} // namespace kivo::fuzz
