// profile.yaml (PackReaders.h), read with yaml-cpp: a well-kept parser, fuzzed in CI with this
// reader on top of it. Only the known paths of the document are walked, each list bounded by a
// pack limit, so aliases that point many times at one large node cannot make the walk grow.
#include "core/soundpack/PackLimits.h"
#include "core/soundpack/PackReaderSupport.h"
#include "core/soundpack/PackReaders.h"
#include "core/soundpack/ProfileKeyNames.h"

#include <yaml-cpp/yaml.h>

#include <map>

namespace kivo {

namespace {

using namespace pack_reading;

// yaml-cpp throws when asked the type of a node that is not there: every check asks first.
bool isScalar(const YAML::Node& node) {
    return node.IsDefined() && node.IsScalar();
}
bool isSequence(const YAML::Node& node) {
    return node.IsDefined() && node.IsSequence();
}
bool isMap(const YAML::Node& node) {
    return node.IsDefined() && node.IsMap();
}

std::string text(const YAML::Node& node, const std::string& where) {
    if (!isScalar(node)) {
        refuse(where + " must be text");
    }
    return node.Scalar();
}

std::string optionalText(const YAML::Node& map, const char* name, const std::string& where) {
    const YAML::Node node = map[name];
    if (!node.IsDefined() || node.IsNull()) {
        return {};
    }
    return text(node, where + "." + name);
}

struct Source {
    std::vector<PackTake> press;
    std::vector<PackTake> release;
};

std::map<std::string, Source, std::less<>> readSources(const YAML::Node& sources,
                                                       std::vector<std::string>& order) {
    if (!isSequence(sources)) {
        refuse("\"sources\" must be a list of {id, source}");
    }
    if (sources.size() > pack_limits::kMaxSources) {
        refuse("\"sources\" has " + std::to_string(sources.size()) + " entries (at most " +
               std::to_string(pack_limits::kMaxSources) + ")");
    }
    std::map<std::string, Source, std::less<>> byId;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const YAML::Node entry = sources[i];
        const std::string where = "sources[" + std::to_string(i) + "]";
        if (!isMap(entry)) {
            refuse(where + " must be {id, source}");
        }
        const std::string id = text(entry["id"], where + ".id");
        const YAML::Node source = entry["source"];
        Source sound;
        if (isScalar(source)) {
            sound.press.push_back({checkedFileName(source.Scalar(), where + ".source"), {}});
        } else if (isMap(source)) {
            sound.press.push_back({checkedFileName(text(source["press"], where + ".source.press"),
                                                   where + ".source.press"),
                                   {}});
            const std::string release = optionalText(source, "release", where + ".source");
            if (!release.empty()) {
                sound.release.push_back({checkedFileName(release, where + ".source.release"), {}});
            }
        } else {
            refuse(where + ".source must be a file name or {press, release}");
        }
        if (!byId.emplace(id, std::move(sound)).second) {
            refuse(where + ": id \"" + id.substr(0, 40) + "\" is given twice");
        }
        order.push_back(id);
    }
    return byId;
}

// The sources named by `node` (one id, or a list of ids), as press and release takes.
Source soundsOf(const YAML::Node& node, const std::map<std::string, Source, std::less<>>& byId,
                const std::string& where) {
    std::vector<std::string> ids;
    if (isScalar(node)) {
        ids.push_back(node.Scalar());
    } else if (isSequence(node) && node.size() <= pack_limits::kMaxTakes) {
        for (std::size_t i = 0; i < node.size(); ++i) {
            ids.push_back(text(node[i], where));
        }
    } else {
        refuse(where + " must be a source id or a list of at most " +
               std::to_string(pack_limits::kMaxTakes) + " ids");
    }
    Source sound;
    for (const std::string& id : ids) {
        const auto it = byId.find(id);
        if (it == byId.end()) {
            refuse(where + ": no source has the id \"" + id.substr(0, 40) + "\"");
        }
        sound.press.insert(sound.press.end(), it->second.press.begin(), it->second.press.end());
        sound.release.insert(sound.release.end(), it->second.release.begin(),
                             it->second.release.end());
    }
    return sound;
}

PackModel read(std::string_view yaml) {
    if (yaml.size() > pack_limits::kMaxConfigBytes) {
        refuse("too large (" + std::to_string(yaml.size()) + " bytes; at most " +
               std::to_string(pack_limits::kMaxConfigBytes >> 20) + " MiB)");
    }
    const YAML::Node root = YAML::Load(std::string(yaml));
    if (!isMap(root)) {
        refuse("must be a YAML mapping with \"profile\" and \"sources\"");
    }
    PackInfo info;
    info.format = PackFormat::profileYaml;
    if (const YAML::Node profile = root["profile"]; profile.IsDefined() && !profile.IsNull()) {
        if (!isMap(profile)) {
            refuse("\"profile\" must be a mapping");
        }
        info.name = optionalText(profile, "name", "profile");
        info.author = optionalText(profile, "author", "profile");
        info.license = optionalText(profile, "license", "profile");
    }
    ModelBuilder builder(std::move(info));

    std::vector<std::string> order;
    const auto byId = readSources(root["sources"], order);
    const YAML::Node keys = root["keys"];
    if (!keys.IsDefined() || keys.IsNull()) {
        // Every key plays one of all the sources, at random.
        if (order.size() > pack_limits::kMaxTakes) {
            refuse("\"sources\" has more than " + std::to_string(pack_limits::kMaxTakes) +
                   " entries for the keys to pick from; give \"keys\"");
        }
        YAML::Node all;
        for (const std::string& id : order) {
            all.push_back(id);
        }
        const Source sound = soundsOf(all, byId, "sources");
        builder.addDefault(Direction::press, sound.press);
        builder.addDefault(Direction::release, sound.release);
        return builder.finish();
    }
    if (!isMap(keys)) {
        refuse("\"keys\" must be a mapping with \"default\"");
    }
    const Source fallback = soundsOf(keys["default"], byId, "keys.default");
    builder.addDefault(Direction::press, fallback.press);
    builder.addDefault(Direction::release, fallback.release);
    if (const YAML::Node other = keys["other"]; other.IsDefined() && !other.IsNull()) {
        if (!isSequence(other)) {
            refuse("\"keys.other\" must be a list of {sound, keys}");
        }
        if (other.size() > pack_limits::kMaxDefines) {
            refuse("\"keys.other\" has more than " + std::to_string(pack_limits::kMaxDefines) +
                   " entries");
        }
        for (std::size_t i = 0; i < other.size(); ++i) {
            const YAML::Node group = other[i];
            const std::string where = "keys.other[" + std::to_string(i) + "]";
            if (!isMap(group)) {
                refuse(where + " must be {sound, keys}");
            }
            const Source sound = soundsOf(group["sound"], byId, where + ".sound");
            const YAML::Node names = group["keys"];
            if (!isSequence(names)) {
                refuse(where + ".keys must be a list of key names");
            }
            if (names.size() > pack_limits::kMaxDefines) {
                refuse(where + ".keys has more than " + std::to_string(pack_limits::kMaxDefines) +
                       " names");
            }
            for (std::size_t k = 0; k < names.size(); ++k) {
                builder.countEntry();
                const std::string name = text(names[k], where + ".keys");
                const std::vector<KeyCode> codes = evdevCodesOfProfileKeyName(name);
                if (codes.empty()) {
                    builder.addUnmatched(name);
                }
                for (const KeyCode code : codes) {
                    builder.addKey(code, name, Direction::press, sound.press);
                    builder.addKey(code, name, Direction::release, sound.release);
                }
            }
        }
    }
    return builder.finish();
}

} // namespace

Result<PackModel> readProfileYaml(std::string_view text) {
    try {
        return read(text);
    } catch (const Refusal& refusal) {
        return fail(refusal.reason);
    } catch (const YAML::Exception& error) {
        // yaml-cpp's own: a syntax error (with its line and column), nesting past its depth
        // guard, a node of another type than asked for.
        return fail("not valid YAML (" + error.msg +
                    (error.mark.is_null() ? "" : ", line " + std::to_string(error.mark.line + 1)) +
                    ")");
    } catch (const std::exception& error) {
        return fail(std::string("unreadable (") + error.what() + ")");
    }
}

} // namespace kivo
