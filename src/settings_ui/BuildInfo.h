#pragma once

// What the build says about itself: the version and build number, and the About window's
// content (maker, developers, the two web addresses with their display texts, the footer).
// Both windows show versionText(); tests replace the values to check the fallbacks.

#include <optional>
#include <string>
#include <vector>

namespace kivo {

struct WebLink {
    std::string address; // what a click opens, when it parses as an address
    std::string text;    // what the row shows
};

struct BuildInfo {
    std::optional<std::string> shortVersion; // "0.1.0"; absent shows "?"
    std::optional<std::string> buildNumber;  // "27"; absent shows "?"
    std::string maker;
    std::vector<std::string> developers;
    WebLink makerSite;
    WebLink productSite;
    std::string footer;

    // The values configured into this build (CMake: the project version, KIVO_BUILD_NUMBER and
    // the KIVO_ABOUT_* cache entries); an empty version or build number counts as absent.
    static BuildInfo fromBuild();
};

// The short version, a blank and the build number in parentheses: "1.4 (27)", "1.4 (?)".
std::string versionText(const BuildInfo& info);

} // namespace kivo
