#pragma once

// A take check on the rise of a click or key: the whole envelope within `maxWholeMs` (a late
// bottom-out makes a key feel soft) and, for the "crisp" families, the first strike within
// `maxLeadingMs` (a slow switch edge makes them dull).

#include "VariantPicker.h"

#include <optional>

namespace kivo::soundgen {

// Misses are in milliseconds beyond the bounds.
TakeCheck attackWithin(double maxWholeMs, std::optional<double> maxLeadingMs);

} // namespace kivo::soundgen
