#include "app/updates/ReleaseVersion.h"

#include "app/updates/UpdateBuildValues.h"

#include <algorithm>
#include <charconv>

namespace kivo {
namespace {

constexpr std::size_t kMaxParts = 8;
constexpr std::size_t kMaxDigitsPerPart = 9; // fits std::uint32_t without overflow

} // namespace

std::string ReleaseVersion::describe() const {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            text += '.';
        }
        text += std::to_string(parts[i]);
    }
    return text + " (build " + std::to_string(build) + ")";
}

std::optional<std::vector<std::uint32_t>> parseDottedVersion(std::string_view text) {
    std::vector<std::uint32_t> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = text.find('.', start);
        const std::string_view part = text.substr(
            start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (part.empty() || part.size() > kMaxDigitsPerPart || parts.size() == kMaxParts ||
            !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return std::nullopt;
        }
        std::uint32_t value = 0;
        std::from_chars(part.data(), part.data() + part.size(), value);
        parts.push_back(value);
        if (dot == std::string_view::npos) {
            return parts;
        }
        start = dot + 1;
    }
}

int compareReleases(const ReleaseVersion& a, const ReleaseVersion& b) {
    const std::size_t count = std::max(a.parts.size(), b.parts.size());
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t left = i < a.parts.size() ? a.parts[i] : 0;
        const std::uint32_t right = i < b.parts.size() ? b.parts[i] : 0;
        if (left != right) {
            return left < right ? -1 : 1;
        }
    }
    return a.build == b.build ? 0 : (a.build < b.build ? -1 : 1);
}

ReleaseVersion runningReleaseVersion() {
    ReleaseVersion running;
    running.parts = parseDottedVersion(build::kVersion).value_or(std::vector<std::uint32_t>{0});
    const std::string_view number = build::kBuildNumber;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    running.build = (error == std::errc{} && end == number.data() + number.size()) ? value : 0;
    return running;
}

} // namespace kivo
