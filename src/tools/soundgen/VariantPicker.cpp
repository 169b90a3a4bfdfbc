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

std::vector<std::vector<float>> pickVariants(const std::vector<std::string>& takeNames,
                                             const TakeRenderer& render, const VariantRules& rules,
                                             std::vector<std::string>& warnings) {
    std::vector<std::vector<float>> takes;
    double firstCentroid = 0.0;
    const auto count = static_cast<int>(takeNames.size());
    for (int v = 1; v <= count; ++v) {
        const std::string& takeName = takeNames[static_cast<std::size_t>(v - 1)];
        std::vector<float> best;
        double bestScore = std::numeric_limits<double>::infinity();
        for (int attempt = 0; attempt < rules.maxAttempts; ++attempt) {
            NoiseSource noise(seedFor(takeName.c_str(), static_cast<std::uint64_t>(attempt)));
            std::vector<float> take = render(noise, v - 1);
            const double centroid = analysis::spectralCentroid(take, kSampleRate);
            double similarity = 0.0;
            for (const auto& earlier : takes) {
                similarity =
                    std::max(similarity, analysis::maxNormalisedCrossCorrelation(earlier, take));
            }
            const double ratio =
                v == 1 ? 1.0 : std::max(centroid / firstCentroid, firstCentroid / centroid);
            // How far outside the rules this take is (0 or less: inside).
            double score =
                std::max(similarity - rules.maxSimilarity, (ratio - rules.maxCentroidRatio) / 4.0);
            if (rules.extraCheck) {
                score = std::max(score, rules.extraCheck(take));
            }
            if (rules.takeCheck) {
                score = std::max(score, rules.takeCheck(take, v - 1));
            }
            if (score < bestScore) {
                bestScore = score;
                best = std::move(take);
            }
            if (score <= 0.0) {
                break;
            }
        }
        if (bestScore > 0.0) {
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
