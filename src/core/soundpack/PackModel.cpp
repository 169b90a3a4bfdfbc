#include "core/soundpack/PackModel.h"

#include <set>

namespace kivo {

std::string_view descriptorFileName(PackFormat format) {
    switch (format) {
    case PackFormat::keyDefines:
    case PackFormat::definitions:
        return "config.json";
    case PackFormat::profileYaml:
        return "profile.yaml";
    case PackFormat::scanCodeWavs:
        return {};
    }
    return {};
}

std::string formatLabel(const PackInfo& info) {
    switch (info.format) {
    case PackFormat::keyDefines:
        return "config.json v" + std::to_string(info.version) +
               (info.layout.empty() ? "" : ", " + info.layout);
    case PackFormat::definitions:
        return "config.json v2, definitions";
    case PackFormat::profileYaml:
        return "profile.yaml";
    case PackFormat::scanCodeWavs:
        return "scan-code WAV folder";
    }
    return {};
}

std::vector<std::string> referencedFiles(const PackModel& model) {
    std::vector<std::string> files;
    std::set<std::string, std::less<>> seen;
    auto add = [&](const std::vector<PackTake>& takes) {
        for (const PackTake& take : takes) {
            if (!take.file.empty() && seen.insert(take.file).second) {
                files.push_back(take.file);
            }
        }
    };
    add(model.fallback.press);
    add(model.fallback.release);
    for (const PackKeySounds& key : model.keys) {
        add(key.press);
        add(key.release);
    }
    return files;
}

bool hasReleaseSounds(const PackModel& model) {
    if (!model.fallback.release.empty()) {
        return true;
    }
    for (const PackKeySounds& key : model.keys) {
        if (!key.release.empty()) {
            return true;
        }
    }
    return false;
}

} // namespace kivo
