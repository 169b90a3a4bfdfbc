#pragma once

// The shipped sample pack as the tests see it: every launch-list name read once from
// KIVO_RESOURCE_DIR/Sounds, with its file format and the family the name belongs to, and the
// key-release takes beside them.

#include "core/audio/library/SoundNames.h"
#include "tools/soundgen/ReleaseNames.h"

#include <sndfile.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace kivo::soundpack_test {

inline constexpr double kRate = 48000.0;

enum class Family { scroll, key, click, doubleClick, rightClick, dragOneShot, loop, swipe };

struct PackFile {
    std::string name;
    Family family = Family::scroll;
    bool opened = false;
    int format = 0; // libsndfile major | subtype
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> samples;

    double seconds() const { return static_cast<double>(samples.size()) / kRate; }
};

inline Family familyOf(std::string_view name) {
    const auto starts = [&](std::string_view prefix) { return name.starts_with(prefix); };
    if (name == kDragLoopSample) {
        return Family::loop;
    }
    if (name == kDragStartSample || name == kDragDropSample) {
        return Family::dragOneShot;
    }
    if (starts("mclick_")) {
        return Family::click;
    }
    if (starts("mdouble_")) {
        return Family::doubleClick;
    }
    if (starts("mright_")) {
        return Family::rightClick;
    }
    if (starts("gesture_")) {
        return Family::swipe;
    }
    if (starts("key_") || starts("space_") || starts("enter_") || starts("back_")) {
        return Family::key;
    }
    return Family::scroll;
}

inline PackFile readPackFile(std::string_view name) {
    PackFile file;
    file.name = std::string(name);
    file.family = familyOf(name);
    const std::filesystem::path path =
        std::filesystem::path(KIVO_RESOURCE_DIR) / "Sounds" / (file.name + ".wav");
    SF_INFO info{};
    SNDFILE* handle = sf_open(path.c_str(), SFM_READ, &info);
    if (handle == nullptr) {
        return file;
    }
    file.opened = true;
    file.format = info.format;
    file.sampleRate = info.samplerate;
    file.channels = info.channels;
    std::vector<float> interleaved(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(handle, interleaved.data(), info.frames);
    sf_close(handle);
    file.samples.resize(static_cast<std::size_t>(info.frames));
    for (std::size_t i = 0; i < file.samples.size(); ++i) {
        file.samples[i] = interleaved[i * static_cast<std::size_t>(info.channels)];
    }
    return file;
}

// All 99 files in launch-list order, read on first use.
inline const std::vector<PackFile>& shippedPack() {
    static const std::vector<PackFile> pack = [] {
        std::vector<PackFile> files;
        for (std::string_view name : launchSampleList()) {
            files.push_back(readPackFile(name));
        }
        return files;
    }();
    return pack;
}

// The built-in profiles' key-release takes (tools/soundgen/ReleaseNames.h), one per typing take,
// in launch-list order; not in the launch list.
inline const std::vector<PackFile>& shippedReleases() {
    static const std::vector<PackFile> releases = [] {
        std::vector<PackFile> files;
        for (TypingProfile p : allCases<TypingProfile>()) {
            for (std::string_view press : allSampleNames(p)) {
                files.push_back(readPackFile(soundgen::releaseSampleName(press)));
            }
        }
        return files;
    }();
    return releases;
}

// Every file in resources/Sounds: the launch list, then the releases.
inline std::vector<const PackFile*> everyShippedFile() {
    std::vector<const PackFile*> all;
    for (const auto* list : {&shippedPack(), &shippedReleases()}) {
        for (const PackFile& f : *list) {
            all.push_back(&f);
        }
    }
    return all;
}

inline const PackFile& packFile(std::string_view name) {
    for (const PackFile& f : shippedPack()) {
        if (f.name == name) {
            return f;
        }
    }
    static const PackFile missing;
    return missing;
}

} // namespace kivo::soundpack_test
