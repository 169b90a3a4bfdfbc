#include "core/audio/analysis/LoopSeam.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kivo::analysis {

namespace {

double curvature(double before, double at, double after) {
    return std::abs(after - 2.0 * at + before);
}

} // namespace

SeamMeasure measureLoopSeam(std::span<const float> x) {
    const std::size_t n = x.size();
    if (n < 4) {
        return {0.0, 0.0};
    }
    const double seam =
        std::max(curvature(x[n - 2], x[n - 1], x[0]), curvature(x[n - 1], x[0], x[1]));
    std::vector<double> interior;
    interior.reserve(n - 2);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        interior.push_back(curvature(x[i - 1], x[i], x[i + 1]));
    }
    const auto rank =
        static_cast<std::size_t>(std::floor(0.999 * static_cast<double>(interior.size() - 1)));
    std::nth_element(interior.begin(), interior.begin() + static_cast<std::ptrdiff_t>(rank),
                     interior.end());
    return {seam, interior[rank]};
}

} // namespace kivo::analysis
