#pragma once

// Release versions as the update feed and the build carry them: a dotted numeric version
// ("1.4.2") and a build number, ordered by the version and then the build.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kivo {

struct ReleaseVersion {
    std::vector<std::uint32_t> parts; // "1.4.2" → {1, 4, 2}; never empty
    std::uint64_t build = 0;

    // "1.4.2 (build 7)": how the dialogs and log lines name a release.
    std::string describe() const;
};

// Parses "1", "1.4", "1.4.2", ...: one to eight parts of one to nine decimal digits separated
// by single dots. Anything else (signs, spaces, suffixes like "-beta", empty parts) is nullopt.
std::optional<std::vector<std::uint32_t>> parseDottedVersion(std::string_view text);

// Negative, zero or positive as `a` is older than, the same as or newer than `b`. Missing
// trailing parts count as zero ("1.4" == "1.4.0"); equal versions compare by build.
// (An int, not std::strong_ordering: Qt 6.4's moc cannot read <compare>.)
int compareReleases(const ReleaseVersion& a, const ReleaseVersion& b);

// The version this build runs: the project version and the build number. A build number that
// is not a plain decimal counts as 0.
ReleaseVersion runningReleaseVersion();

} // namespace kivo
