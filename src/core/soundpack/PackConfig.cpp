#include "core/soundpack/PackConfig.h"

#include "core/soundpack/PackLimits.h"
#include "core/soundpack/PackNames.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>

namespace kivo {

namespace {

using Json = nlohmann::json;

// A refused config: thrown inside this file only, caught by parsePackConfig.
struct Refusal {
    std::string reason;
};

// Key codes above this are no keyboard scan code of any pack format.
constexpr std::uint32_t kMaxScanCode = 0xFFFF;

std::string optionalText(const Json& root, const char* name) {
    const auto it = root.find(name);
    if (it == root.end() || it->is_null()) {
        return {};
    }
    if (!it->is_string()) {
        throw Refusal{std::string("\"") + name + "\" must be a string"};
    }
    return it->get<std::string>();
}

std::string fileName(const Json& value, const std::string& where) {
    if (!value.is_string()) {
        throw Refusal{where + ": must be a file name"};
    }
    std::string name = value.get<std::string>();
    if (!isSafePackFileName(name)) {
        throw Refusal{where + ": file name \"" + name.substr(0, 80) +
                      "\" leaves the pack's folder or is not a plain relative name"};
    }
    return name;
}

std::uint32_t scanCode(const std::string& key) {
    std::uint32_t code = 0;
    const char* end = key.data() + key.size();
    const auto [ptr, ec] = std::from_chars(key.data(), end, code);
    if (key.empty() || ec != std::errc{} || ptr != end || code > kMaxScanCode) {
        throw Refusal{"defines: key \"" + key.substr(0, 20) + "\" is not a key code (0 to 65535)"};
    }
    return code;
}

// A finite, non-negative millisecond value for a reason text: whole numbers as written, absurd
// ones in exponent form (a cast to an integer type is undefined past its range).
std::string msText(double ms) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), ms < 1e9 ? "%.0f" : "%.6g", ms);
    return text.data();
}

PackSlice slice(const Json& value, const std::string& where) {
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) {
        throw Refusal{where + ": slice must be [start_ms, duration_ms]"};
    }
    const auto start = value[0].get<double>();
    const auto duration = value[1].get<double>();
    if (!std::isfinite(start) || !std::isfinite(duration) || start < 0.0 || duration <= 0.0) {
        throw Refusal{where + ": slice needs a start of 0 ms or more and a positive duration"};
    }
    if (duration > pack_limits::kMaxSliceMs) {
        throw Refusal{where + ": slice lasts " + msText(duration) + " ms (at most " +
                      msText(pack_limits::kMaxSliceMs) + " ms)"};
    }
    // No sound a pack may hold lasts longer, so such a slice can only be a broken config.
    if (start > pack_limits::kMaxSoundSeconds * 1000.0) {
        throw Refusal{where + ": slice starts at " + msText(start) +
                      " ms, past the longest sound a pack may hold (" +
                      msText(pack_limits::kMaxSoundSeconds) + " s)"};
    }
    return {start, duration};
}

PackConfig parse(std::string_view text) {
    if (text.size() > pack_limits::kMaxConfigBytes) {
        throw Refusal{"too large (" + std::to_string(text.size()) + " bytes; at most " +
                      std::to_string(pack_limits::kMaxConfigBytes >> 20) + " MiB)"};
    }
    const Json root = Json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) {
        throw Refusal{"not valid JSON"};
    }
    if (!root.is_object()) {
        throw Refusal{"must be a JSON object"};
    }
    PackConfig config;
    if (const auto it = root.find("version"); it != root.end() && !it->is_null()) {
        if (!it->is_number_integer() || (*it != 1 && *it != 2)) {
            throw Refusal{"\"version\" must be 1 or 2"};
        }
        config.version = it->get<int>();
    }
    config.id = optionalText(root, "id");
    config.name = optionalText(root, "name");
    const std::string type = optionalText(root, "key_define_type");
    if (type == "single") {
        config.layout = PackLayout::single;
    } else if (type == "multi") {
        config.layout = PackLayout::multi;
    } else {
        throw Refusal{"\"key_define_type\" must be \"single\" or \"multi\""};
    }
    if (const auto it = root.find("sound"); it != root.end() && !it->is_null()) {
        config.sound = fileName(*it, "\"sound\"");
    } else if (config.layout == PackLayout::single) {
        throw Refusal{"\"sound\" is required when \"key_define_type\" is \"single\""};
    }

    const auto defines = root.find("defines");
    if (defines == root.end() || !defines->is_object()) {
        throw Refusal{"\"defines\" must be an object of key codes"};
    }
    if (defines->size() > pack_limits::kMaxDefines) {
        throw Refusal{"\"defines\" has " + std::to_string(defines->size()) + " entries (at most " +
                      std::to_string(pack_limits::kMaxDefines) + ")"};
    }
    for (const auto& [key, value] : defines->items()) {
        const std::uint32_t code = scanCode(key);
        if (value.is_null()) {
            continue; // a key the pack gives no sound
        }
        const std::string where = "defines." + key;
        PackDefine define;
        define.scanCode = code;
        if (config.layout == PackLayout::single) {
            define.slice = slice(value, where);
        } else {
            define.file = fileName(value, where);
        }
        config.defines.push_back(std::move(define));
    }
    // Object keys come sorted as text ("10" before "9"); order by code, drop "057" vs "57" twins.
    std::stable_sort(
        config.defines.begin(), config.defines.end(),
        [](const PackDefine& a, const PackDefine& b) { return a.scanCode < b.scanCode; });
    config.defines.erase(std::unique(config.defines.begin(), config.defines.end(),
                                     [](const PackDefine& a, const PackDefine& b) {
                                         return a.scanCode == b.scanCode;
                                     }),
                         config.defines.end());
    if (config.defines.empty() && config.sound.empty()) {
        throw Refusal{"defines no sound for any key"};
    }
    if (referencedFiles(config).size() > pack_limits::kMaxFiles) {
        throw Refusal{"refers to more than " + std::to_string(pack_limits::kMaxFiles) + " files"};
    }
    return config;
}

} // namespace

std::string_view toString(PackLayout layout) {
    switch (layout) {
    case PackLayout::single:
        return "single";
    case PackLayout::multi:
        return "multi";
    }
    return "single";
}

Result<PackConfig> parsePackConfig(std::string_view text) {
    try {
        return parse(text);
    } catch (const Refusal& refusal) {
        return fail(refusal.reason);
    } catch (const std::exception& error) {
        // nlohmann's own type errors (a number too large for an int, ...).
        return fail(std::string("unreadable (") + error.what() + ")");
    }
}

std::vector<std::string> referencedFiles(const PackConfig& config) {
    std::vector<std::string> files;
    std::set<std::string, std::less<>> seen;
    auto add = [&](const std::string& name) {
        if (!name.empty() && seen.insert(name).second) {
            files.push_back(name);
        }
    };
    add(config.sound);
    for (const PackDefine& define : config.defines) {
        add(define.file);
    }
    return files;
}

} // namespace kivo
