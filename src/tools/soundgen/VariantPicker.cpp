#include "VariantPicker.h"

#include "Signal.h"
#include "core/audio/analysis/Centroid.h"
#include "core/audio/analysis/Similarity.h"

#include <algorithm>
#include <limits>

namespace kivo::soundgen {

std::vector<std::vector<float>> pickVariants(const std::string& baseName, int count,
                                             const TakeRenderer& render, const VariantRules& rules,
                                             std::vector<std::string>& warnings) {
    std::vector<std::string> names;
    for (int v = 1; v <= count; ++v) {
        names.push_back(baseName + "_" + std::to_string(v));
    }
    return pickVariants(names, render, rules, warnings);
}

namespace {

// How far one attempt lies outside the rules (0 or less: inside). With `firstMiss`, the
// measuring stops at the first rule the attempt misses, and that miss stands for the whole
// (still above 0, so the attempt is dropped either way); without it, every rule is measured,
// which ranking attempts that all miss needs.
double missOf(const std::vector<float>& take, int v, const VariantRules& rules,
              const std::vector<std::vector<float>>& earlier, double firstCentroid,
              bool firstMiss) {
    double ratio = 1.0;
    if (v > 1) {
        const double centroid = analysis::spectralCentroid(take, kSampleRate);
        ratio = std::max(centroid / firstCentroid, firstCentroid / centroid);
    }
    double score = (ratio - rules.maxCentroidRatio) / 4.0;
    const auto missed = [&] { return firstMiss && score > 0.0; };
    if (rules.takeCheck && !missed()) {
        score = std::max(score, rules.takeCheck(take, v - 1));
    }
    for (const TakeCheck& check : rules.checks) {
        if (missed()) {
            break;
        }
        score = std::max(score, check(take));
    }
    if (!missed()) {
        double similarity = 0.0;
        for (const auto& e : earlier) {
            similarity = std::max(similarity, analysis::maxNormalisedCrossCorrelation(e, take));
        }
        score = std::max(score, similarity - rules.maxSimilarity);
    }
    return score;
}

} // namespace

std::vector<std::vector<float>> pickVariants(const std::vector<std::string>& takeNames,
                                             const TakeRenderer& render, const VariantRules& rules,
                                             std::vector<std::string>& warnings) {
    std::vector<std::vector<float>> takes;
    double firstCentroid = 0.0;
    const auto count = static_cast<int>(takeNames.size());
    for (int v = 1; v <= count; ++v) {
        const std::string& takeName = takeNames[static_cast<std::size_t>(v - 1)];
        const auto attemptOf = [&](int attempt) {
            NoiseSource noise(seedFor(takeName.c_str(), static_cast<std::uint64_t>(attempt)));
            return render(noise, v - 1);
        };
        std::vector<float> best;
        bool found = false;
        for (int attempt = 0; attempt < rules.maxAttempts && !found; ++attempt) {
            std::vector<float> take = attemptOf(attempt);
            if (missOf(take, v, rules, takes, firstCentroid, true) <= 0.0) {
                best = std::move(take);
                found = true;
            }
        }
        if (!found) {
            // No attempt passes: measure every rule of every attempt and keep the nearest.
            double bestScore = std::numeric_limits<double>::infinity();
            for (int attempt = 0; attempt < rules.maxAttempts; ++attempt) {
                std::vector<float> take = attemptOf(attempt);
                const double score = missOf(take, v, rules, takes, firstCentroid, false);
                if (score < bestScore) {
                    bestScore = score;
                    best = std::move(take);
                }
            }
            warnings.push_back(takeName + ": no take met the variant rules");
        }
        if (v == 1) {
            firstCentroid = analysis::spectralCentroid(best, kSampleRate);
        }
        takes.push_back(std::move(best));
    }
    return takes;
}

} // namespace kivo::soundgen
