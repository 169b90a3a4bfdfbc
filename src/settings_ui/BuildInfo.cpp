#include "settings_ui/BuildInfo.h"

#include "settings_ui/BuildContent.h"

#include <string_view>

namespace kivo {
namespace {

std::optional<std::string> present(std::string_view value) {
    if (value.empty()) {
        return std::nullopt;
    }
    return std::string(value);
}

} // namespace

BuildInfo BuildInfo::fromBuild() {
    BuildInfo info;
    info.shortVersion = present(KIVO_UI_VERSION_STRING);
    info.buildNumber = present(KIVO_UI_BUILD_NUMBER_STRING);
    info.maker = KIVO_UI_ABOUT_MAKER;
    info.developers = {KIVO_UI_ABOUT_DEVELOPERS};
    info.makerSite = {KIVO_UI_ABOUT_MAKER_ADDRESS, KIVO_UI_ABOUT_MAKER_TEXT};
    info.productSite = {KIVO_UI_ABOUT_PRODUCT_ADDRESS, KIVO_UI_ABOUT_PRODUCT_TEXT};
    info.footer = KIVO_UI_ABOUT_FOOTER;
    return info;
}

std::string versionText(const BuildInfo& info) {
    return info.shortVersion.value_or("?") + " (" + info.buildNumber.value_or("?") + ")";
}

} // namespace kivo
