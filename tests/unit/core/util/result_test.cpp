// Guards the one result type of fallible calls: a value or its reason, never both; value() on a
// failure throws instead of handing out garbage; value_or falls back only on a failure; a
// move-only value and Result<void> work as std::expected's do.
#include "core/util/Result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kivo {
namespace {

Result<int> half(int n) {
    if (n % 2 != 0) {
        return fail(std::to_string(n) + " is odd");
    }
    return n / 2;
}

TEST(Result, HoldsTheValueOrTheReason) {
    const auto ok = half(8);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ok.has_value());
    EXPECT_EQ(*ok, 4);
    EXPECT_EQ(ok.value(), 4);
    EXPECT_EQ(ok.value_or(-1), 4);

    const auto odd = half(7);
    ASSERT_FALSE(odd);
    EXPECT_EQ(odd.error(), "7 is odd");
    EXPECT_EQ(odd.value_or(-1), -1);
    EXPECT_THROW((void)odd.value(), BadResultAccess);
}

TEST(Result, AStringValueIsNotMistakenForAReason) {
    const Result<std::string> name = std::string("wub");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->size(), 3U);
    const Result<std::string> none = fail("no name");
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), "no name");
    EXPECT_EQ(none.value_or("fallback"), "fallback");
}

TEST(Result, MovesAMoveOnlyValueOut) {
    Result<std::unique_ptr<int>> made = std::make_unique<int>(3);
    std::unique_ptr<int> taken = std::move(made).value();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(*taken, 3);
}

TEST(Result, VoidIsSuccessOrTheReason) {
    const Result<void> done;
    EXPECT_TRUE(done);
    EXPECT_NO_THROW(done.value());
    const Result<void> refused = fail("disk full");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "disk full");
    EXPECT_THROW(refused.value(), BadResultAccess);
}

} // namespace
} // namespace kivo
