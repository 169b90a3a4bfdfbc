#pragma once

// Comparing Results in tests: the value as an optional (nothing on a failure) and the reason
// as a string ("" on a success), so one EXPECT_EQ states either outcome.

#include "core/util/Result.h"

#include <optional>
#include <string>

namespace kivo::test {

template <typename T> std::optional<T> valueOf(const Result<T>& result) {
    return result ? std::optional<T>(*result) : std::nullopt;
}

template <typename R> std::string errorOf(const R& result) {
    return result ? std::string() : result.error();
}

} // namespace kivo::test
