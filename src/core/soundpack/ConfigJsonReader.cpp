// config.json in its two formats (PackReaders.h): key defines by PC scan code, and definitions
// by KeyboardEvent.code with timing segments.
#include "core/soundpack/KeyboardEventCodes.h"
#include "core/soundpack/PackKeyCodes.h"
#include "core/soundpack/PackLimits.h"
#include "core/soundpack/PackReaderSupport.h"
#include "core/soundpack/PackReaders.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>

namespace kivo {

namespace {

using Json = nlohmann::json;
using namespace pack_reading;

// Key codes above this are no keyboard scan code of any pack format.
constexpr std::uint32_t kMaxScanCode = 0xFFFF;

std::string optionalText(const Json& root, const char* name) {
    const auto it = root.find(name);
    if (it == root.end() || it->is_null()) {
        return {};
    }
    if (!it->is_string()) {
        refuse(std::string("\"") + name + "\" must be a string");
    }
    return it->get<std::string>();
}

// A licence as a name ("CC-BY-4.0") or as an object with one ({"type": "MIT", "url": ...}).
std::string licenseText(const Json& root) {
    const auto it = root.find("license");
    if (it != root.end() && it->is_object()) {
        return optionalText(*it, "type");
    }
    return optionalText(root, "license");
}

std::string fileName(const Json& value, const std::string& where) {
    if (!value.is_string()) {
        refuse(where + ": must be a file name");
    }
    return checkedFileName(value.get<std::string>(), where);
}

std::vector<PackTake> filesWithRange(const Json& value, const std::string& where) {
    if (!value.is_string()) {
        refuse(where + ": must be a file name");
    }
    std::vector<PackTake> takes;
    for (std::string& name : expandFileRange(value.get<std::string>(), where)) {
        takes.push_back({std::move(name), std::nullopt});
    }
    return takes;
}

std::uint32_t scanCode(std::string_view key) {
    std::uint32_t code = 0;
    const char* end = key.data() + key.size();
    const auto [ptr, ec] = std::from_chars(key.data(), end, code);
    if (key.empty() || ec != std::errc{} || ptr != end || code > kMaxScanCode) {
        refuse("defines: key \"" + std::string(key.substr(0, 20)) +
               "\" is not a key code (0 to 65535, or the same with \"-up\")");
    }
    return code;
}

PackSlice definesSlice(const Json& value, const std::string& where) {
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) {
        refuse(where + ": slice must be [start_ms, duration_ms]");
    }
    return checkedSlice(value[0].get<double>(), value[1].get<double>(), where);
}

PackModel readDefines(const Json& root) {
    PackInfo info;
    info.format = PackFormat::keyDefines;
    if (const auto it = root.find("version"); it != root.end() && !it->is_null()) {
        if (!it->is_number_integer() || (*it != 1 && *it != 2)) {
            refuse("\"version\" must be 1 or 2");
        }
        info.version = it->get<int>();
    }
    info.id = optionalText(root, "id");
    info.name = optionalText(root, "name");
    info.author = optionalText(root, "author");
    info.license = licenseText(root);
    const std::string type = optionalText(root, "key_define_type");
    if (type != "single" && type != "multi") {
        refuse("\"key_define_type\" must be \"single\" or \"multi\"");
    }
    const bool single = type == "single";
    info.layout = type;
    ModelBuilder builder(std::move(info));

    std::string sound;
    if (const auto it = root.find("sound"); it != root.end() && !it->is_null()) {
        if (single) {
            sound = fileName(*it, "\"sound\"");
        } else {
            builder.addDefault(Direction::press, filesWithRange(*it, "\"sound\""));
        }
    } else if (single) {
        refuse("\"sound\" is required when \"key_define_type\" is \"single\"");
    }
    std::string soundUp = sound;
    if (const auto it = root.find("soundup"); it != root.end() && !it->is_null()) {
        if (single) {
            soundUp = fileName(*it, "\"soundup\"");
        } else {
            builder.addDefault(Direction::release, filesWithRange(*it, "\"soundup\""));
        }
    }

    const auto defines = root.find("defines");
    if (defines == root.end() || !defines->is_object()) {
        refuse("\"defines\" must be an object of key codes");
    }
    if (defines->size() > pack_limits::kMaxDefines) {
        refuse("\"defines\" has " + std::to_string(defines->size()) + " entries (at most " +
               std::to_string(pack_limits::kMaxDefines) + ")");
    }
    // Object keys come sorted as text ("10" before "9"); the builder orders them by code and
    // keeps the first of "057" and "57".
    for (const auto& [key, value] : defines->items()) {
        builder.countEntry();
        const bool up = key.size() > 3 && key.compare(key.size() - 3, 3, "-up") == 0;
        const std::string_view codeText =
            up ? std::string_view(key).substr(0, key.size() - 3) : std::string_view(key);
        const std::uint32_t code = scanCode(codeText);
        if (value.is_null()) {
            continue; // a key the pack gives no sound
        }
        const std::string where = "defines." + key;
        std::vector<PackTake> takes;
        if (single) {
            takes.push_back({up ? soundUp : sound, definesSlice(value, where)});
        } else {
            takes = filesWithRange(value, where);
        }
        const auto evdev = evdevCodeOfPackKey(code);
        if (!evdev) {
            if (!up) {
                builder.addUnmatched(std::to_string(code));
            }
            continue;
        }
        builder.addKey(*evdev, std::to_string(code), up ? Direction::release : Direction::press,
                       std::move(takes));
    }
    return builder.finish();
}

// A gain or amount of 0 … 1, or none when absent. A value of another type or range is refused:
// the pack means something this reader does not understand.
std::optional<double> unitNumber(const Json& object, const char* name, std::string_view where) {
    const auto it = object.find(name);
    if (it == object.end() || it->is_null()) {
        return std::nullopt;
    }
    if (it->is_boolean()) {
        return it->get<bool>() ? 1.0 : 0.0;
    }
    if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < 0.0 ||
        it->get<double>() > 1.0) {
        refuse(std::string(where) + name + "\" must be a number from 0 to 1");
    }
    return it->get<double>();
}

std::vector<PackTake> timingTakes(const Json& value, const std::string& audioFile,
                                  const std::string& where) {
    const Json* timing = &value;
    if (value.is_object()) {
        const auto it = value.find("timing");
        if (it == value.end()) {
            refuse(where + ": needs \"timing\"");
        }
        timing = &*it;
    }
    if (!timing->is_array() || timing->empty()) {
        refuse(where + ": timing must be a list of [start_ms, end_ms]");
    }
    // One segment may stand alone: [start, end] rather than [[start, end]].
    const bool one = (*timing)[0].is_number();
    const std::size_t count = one ? 1 : timing->size();
    if (count > pack_limits::kMaxTakes) {
        refuse(where + ": has " + std::to_string(count) + " timing segments (at most " +
               std::to_string(pack_limits::kMaxTakes) + ")");
    }
    std::vector<PackTake> takes;
    for (std::size_t i = 0; i < count; ++i) {
        const Json& segment = one ? *timing : (*timing)[i];
        if (!segment.is_array() || segment.size() != 2 || !segment[0].is_number() ||
            !segment[1].is_number()) {
            refuse(where + ": timing must be a list of [start_ms, end_ms]");
        }
        const auto start = segment[0].get<double>();
        const auto end = segment[1].get<double>();
        if (!(end > start)) {
            refuse(where + ": a timing segment must end after it starts");
        }
        takes.push_back({audioFile, checkedSlice(start, end - start, where)});
    }
    return takes;
}

PackModel readDefinitions(const Json& root) {
    PackInfo info;
    info.format = PackFormat::definitions;
    info.version = 2;
    info.id = optionalText(root, "id");
    info.name = optionalText(root, "name");
    info.author = optionalText(root, "author");
    info.license = licenseText(root);
    ModelBuilder builder(std::move(info));

    const auto audio = root.find("audio_file");
    if (audio == root.end() || audio->is_null()) {
        refuse("\"audio_file\" is required with \"definitions\"");
    }
    const std::string audioFile = fileName(*audio, "\"audio_file\"");

    PackOptions options;
    options.recommendedVolume = unitNumber(root, "recommended_volume", "\"");
    if (const auto it = root.find("options"); it != root.end() && !it->is_null()) {
        if (!it->is_object()) {
            refuse("\"options\" must be an object");
        }
        options.randomPitch = unitNumber(*it, "random_pitch", "\"options.");
        if (const auto volume = unitNumber(*it, "recommended_volume", "\"options.")) {
            options.recommendedVolume = volume;
        }
    }
    builder.setOptions(options);

    const auto definitions = root.find("definitions");
    if (!definitions->is_object()) {
        refuse("\"definitions\" must be an object of key names");
    }
    if (definitions->size() > pack_limits::kMaxDefines) {
        refuse("\"definitions\" has " + std::to_string(definitions->size()) + " entries (at most " +
               std::to_string(pack_limits::kMaxDefines) + ")");
    }
    for (const auto& [key, value] : definitions->items()) {
        builder.countEntry();
        if (value.is_null()) {
            continue;
        }
        std::vector<PackTake> takes = timingTakes(value, audioFile, "definitions." + key);
        const auto code = evdevCodeOfKeyboardEventCode(key);
        if (!code) {
            builder.addUnmatched(key);
            continue;
        }
        builder.addKey(*code, key, Direction::press, std::move(takes));
    }
    return builder.finish();
}

PackModel read(std::string_view text) {
    if (text.size() > pack_limits::kMaxConfigBytes) {
        refuse("too large (" + std::to_string(text.size()) + " bytes; at most " +
               std::to_string(pack_limits::kMaxConfigBytes >> 20) + " MiB)");
    }
    const Json root = Json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) {
        refuse("not valid JSON");
    }
    if (!root.is_object()) {
        refuse("must be a JSON object");
    }
    if (root.contains("definitions") && !root.contains("defines")) {
        return readDefinitions(root);
    }
    return readDefines(root);
}

} // namespace

Result<PackModel> readConfigJson(std::string_view text) {
    try {
        return read(text);
    } catch (const Refusal& refusal) {
        return fail(refusal.reason);
    } catch (const std::exception& error) {
        // nlohmann's own type errors (a number too large for an int, ...).
        return fail(std::string("unreadable (") + error.what() + ")");
    }
}

} // namespace kivo
