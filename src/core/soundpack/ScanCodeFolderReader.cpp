// A folder of per-key WAV files named by PC scan code and direction (PackReaders.h).
#include "core/soundpack/PackKeyCodes.h"
#include "core/soundpack/PackLimits.h"
#include "core/soundpack/PackReaderSupport.h"
#include "core/soundpack/PackReaders.h"

#include <algorithm>
#include <cctype>

namespace kivo {

namespace {

using namespace pack_reading;

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

bool endsWithWav(std::string_view name) {
    if (name.size() < 4) {
        return false;
    }
    std::string ext(name.substr(name.size() - 4));
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".wav";
}

} // namespace

bool isScanCodeFileName(std::string_view name) {
    return name.size() == 8 && hexDigit(name[0]) >= 0 && hexDigit(name[1]) >= 0 && name[2] == '-' &&
           (name[3] == '0' || name[3] == '1') && endsWithWav(name);
}

Result<PackModel> readScanCodeFolder(const std::vector<std::string>& fileNames) {
    try {
        std::vector<std::string> names;
        std::copy_if(fileNames.begin(), fileNames.end(), std::back_inserter(names),
                     [](const std::string& name) { return isScanCodeFileName(name); });
        // Directory order is arbitrary: sort, so the same folder always reads the same.
        std::sort(names.begin(), names.end());
        if (names.size() > pack_limits::kMaxFiles) {
            refuse("has more than " + std::to_string(pack_limits::kMaxFiles) + " scan-code files");
        }
        PackInfo info;
        info.format = PackFormat::scanCodeWavs;
        ModelBuilder builder(std::move(info));
        std::vector<std::string> unmatched;
        for (const std::string& name : names) {
            const auto code =
                static_cast<std::uint32_t>(hexDigit(name[0]) * 16 + hexDigit(name[1]));
            const std::string packName = name.substr(0, 2);
            const auto evdev = evdevCodeOfPackKey(code);
            if (!evdev) {
                if (std::find(unmatched.begin(), unmatched.end(), packName) == unmatched.end()) {
                    unmatched.push_back(packName);
                    builder.addUnmatched(packName);
                }
                continue;
            }
            builder.addKey(*evdev, packName, name[3] == '1' ? Direction::press : Direction::release,
                           {{checkedFileName(name, name), std::nullopt}});
        }
        return builder.finish();
    } catch (const Refusal& refusal) {
        return fail(refusal.reason);
    }
}

} // namespace kivo
