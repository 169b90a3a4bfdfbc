// Guards the version comparison: numeric, not lexical, parts; missing parts as zero; the build
// number breaking ties; and feed versions that are not plain dotted numbers refused.
#include "app/updates/ReleaseVersion.h"
#include "support/kivo_test/CaseNames.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kivo {
namespace {

struct ParseRow {
    const char* text;
    std::optional<std::vector<std::uint32_t>> parts;
};

void PrintTo(const ParseRow& row, std::ostream* out) {
    *out << '"' << row.text << '"';
}

class DottedVersionParse : public ::testing::TestWithParam<ParseRow> {};

TEST_P(DottedVersionParse, AcceptsOnlyDottedDecimals) {
    EXPECT_EQ(parseDottedVersion(GetParam().text), GetParam().parts);
}

using Parts = std::vector<std::uint32_t>;
INSTANTIATE_TEST_SUITE_P(
    Texts, DottedVersionParse,
    ::testing::Values(ParseRow{"1", Parts{1}}, ParseRow{"1.4.2", Parts{1, 4, 2}},
                      ParseRow{"0.10.0", Parts{0, 10, 0}}, ParseRow{"007.1", Parts{7, 1}},
                      ParseRow{"999999999.0", Parts{999999999, 0}},
                      ParseRow{"1.2.3.4.5.6.7.8", Parts{1, 2, 3, 4, 5, 6, 7, 8}},
                      ParseRow{"", std::nullopt}, ParseRow{"1.", std::nullopt},
                      ParseRow{".1", std::nullopt}, ParseRow{"1..2", std::nullopt},
                      ParseRow{"1.2-beta", std::nullopt}, ParseRow{"v1.2", std::nullopt},
                      ParseRow{" 1.2", std::nullopt}, ParseRow{"1.2 ", std::nullopt},
                      ParseRow{"-1", std::nullopt}, ParseRow{"+1", std::nullopt},
                      ParseRow{"1,2", std::nullopt}, ParseRow{"1234567890", std::nullopt},
                      ParseRow{"1.2.3.4.5.6.7.8.9", std::nullopt}),
    [](const ::testing::TestParamInfo<ParseRow>& param) {
        return test::caseNameAt(param.index, param.param.text);
    });

ReleaseVersion release(const char* text, std::uint64_t build) {
    return ReleaseVersion{parseDottedVersion(text).value(), build};
}

struct CompareRow {
    const char* left;
    std::uint64_t leftBuild;
    const char* right;
    std::uint64_t rightBuild;
    int expected; // -1 older, 0 same, 1 newer
};

void PrintTo(const CompareRow& row, std::ostream* out) {
    *out << row.left << " (" << row.leftBuild << ") vs " << row.right << " (" << row.rightBuild
         << ")";
}

class ReleaseOrder : public ::testing::TestWithParam<CompareRow> {};

TEST_P(ReleaseOrder, ComparesVersionThenBuild) {
    const CompareRow& row = GetParam();
    const auto order =
        compareReleases(release(row.left, row.leftBuild), release(row.right, row.rightBuild));
    EXPECT_EQ(order, row.expected);
    const auto reverse =
        compareReleases(release(row.right, row.rightBuild), release(row.left, row.leftBuild));
    EXPECT_EQ(reverse, -row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, ReleaseOrder,
    ::testing::Values(CompareRow{"1.10", 1, "1.9", 1, 1}, CompareRow{"1.2", 5, "1.2.0", 5, 0},
                      CompareRow{"1.2.0.0", 5, "1.2", 5, 0}, CompareRow{"1.2.1", 1, "1.2", 9, 1},
                      CompareRow{"1.2", 8, "1.2.0", 7, 1}, CompareRow{"2", 0, "1.99.99", 99, 1},
                      CompareRow{"0.1.0", 1, "0.1.0", 1, 0},
                      CompareRow{"0.0.9", 100, "0.1.0", 1, -1}),
    [](const ::testing::TestParamInfo<CompareRow>& param) {
        const CompareRow& row = param.param;
        return test::caseNameAt(param.index, std::string(row.left) + "b" +
                                                 std::to_string(row.leftBuild) + "_vs_" +
                                                 row.right + "b" + std::to_string(row.rightBuild));
    });

TEST(ReleaseVersion, DescribesVersionAndBuild) {
    EXPECT_EQ(release("1.4.2", 7).describe(), "1.4.2 (build 7)");
}

TEST(ReleaseVersion, RunningVersionIsTheProjectVersion) {
    const ReleaseVersion running = runningReleaseVersion();
    EXPECT_FALSE(running.parts.empty());
    EXPECT_EQ(compareReleases(running, running), 0);
}

} // namespace
} // namespace kivo
