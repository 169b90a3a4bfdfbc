#include "core/soundpack/PackFolder.h"

#include "core/audio/library/CanonicalConversion.h"
#include "core/audio/library/SoundDecoder.h"
#include "core/soundpack/PackLimits.h"
#include "core/soundpack/PackReaders.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <system_error>

namespace kivo {

namespace fs = std::filesystem;

namespace {

// A refused pack: thrown inside this file only.
struct Refused {
    std::string file;
    std::string reason;
};

[[noreturn]] void refuse(const std::string& file, std::string reason) {
    throw Refused{file, std::move(reason)};
}

// A folder with more entries at its top is no pack; listing stops there.
constexpr std::size_t kMaxListedEntries = 2 * pack_limits::kMaxArchiveEntries;

// The size of `name` inside `folder`, after checking that no component of the path is a
// symbolic link (refused) and that it names a regular file; none, with `problem` set, when it is
// missing or not a regular file.
std::optional<std::uintmax_t> regularFileSize(const fs::path& folder, const std::string& name,
                                              std::string& problem) {
    fs::path path = folder;
    const fs::path relative(name);
    for (auto part = relative.begin(); part != relative.end(); ++part) {
        path /= *part;
        std::error_code error;
        const fs::file_status status = fs::symlink_status(path, error);
        if (error || status.type() == fs::file_type::not_found) {
            problem = "missing";
            return std::nullopt;
        }
        if (status.type() == fs::file_type::symlink) {
            refuse(name, "is a symbolic link (refused: it could point outside the pack)");
        }
        const bool last = std::next(part) == relative.end();
        if (!last && status.type() != fs::file_type::directory) {
            problem = "missing";
            return std::nullopt;
        }
        if (last && status.type() != fs::file_type::regular) {
            problem = "is not a regular file";
            return std::nullopt;
        }
    }
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error) {
        problem = "cannot be read (" + error.message() + ")";
        return std::nullopt;
    }
    return size;
}

std::string readDescriptor(const fs::path& folder, const std::string& name, std::uintmax_t& bytes) {
    std::string problem;
    const auto size = regularFileSize(folder, name, problem);
    if (!size) {
        refuse(name, problem);
    }
    if (*size > pack_limits::kMaxConfigBytes) {
        refuse(name, "too large (" + std::to_string(*size) + " bytes; at most " +
                         std::to_string(pack_limits::kMaxConfigBytes >> 20) + " MiB)");
    }
    std::ifstream in(folder / name, std::ios::binary);
    std::string text(static_cast<std::size_t>(*size), '\0');
    if (!in.read(text.data(), static_cast<std::streamsize>(*size))) {
        refuse(name, "cannot be read");
    }
    bytes = *size;
    return text;
}

bool entryExists(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    return !error && status.type() != fs::file_type::not_found;
}

// The names at the folder's top that are scan-code files (a bounded listing).
std::vector<std::string> scanCodeNames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    std::size_t seen = 0;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (++seen > kMaxListedEntries) {
            refuse(folder.filename().string(),
                   "has more than " + std::to_string(kMaxListedEntries) + " entries");
        }
        std::string name = it->path().filename().string();
        if (isScanCodeFileName(name)) {
            names.push_back(std::move(name));
        }
    }
    return names;
}

PackDescription describe(const fs::path& folder) {
    PackDescription description;
    for (const std::string_view descriptor : {kPackConfigName, kPackProfileName}) {
        const std::string name(descriptor);
        if (!entryExists(folder / name)) {
            continue;
        }
        const std::string text = readDescriptor(folder, name, description.descriptorBytes);
        auto model = descriptor == kPackConfigName ? readConfigJson(text) : readProfileYaml(text);
        if (!model) {
            refuse(name, model.error());
        }
        description.model = std::move(*model);
        description.descriptor = name;
        return description;
    }
    const std::vector<std::string> names = scanCodeNames(folder);
    if (names.empty()) {
        // Named by the folder, as an archive without a pack is by the archive: "config.json:
        // missing" read as if only that one format were taken.
        const fs::path shown =
            folder.has_filename() ? folder.filename() : folder.parent_path().filename();
        refuse(shown.string(), "holds no config.json, profile.yaml or scan-code WAV files");
    }
    auto model = readScanCodeFolder(names);
    if (!model) {
        refuse(folder.filename().string(), model.error());
    }
    description.model = std::move(*model);
    return description;
}

DecodeLimits packDecodeLimits() {
    return {pack_limits::kMaxFileBytes, pack_limits::kMaxSoundSeconds,
            pack_limits::kMaxDecodedSamples};
}

// A decoder refusal that is a pack limit, not a broken file.
bool isLimit(const std::string& reason) {
    return reason.rfind("too long", 0) == 0 || reason.rfind("too large", 0) == 0 ||
           reason.rfind("file too large", 0) == 0;
}

std::string secondsText(double seconds) {
    return std::to_string(std::lround(seconds));
}

// A slice may end up to this much past the file's end: the packs round their times to whole
// milliseconds.
constexpr double kSliceEndToleranceMs = 1.0;

// One problem of the pack: a file (or a slice of one) and who it was for.
struct Problem {
    std::string file;
    std::string reason;
    std::vector<std::string> who; // "key 30", "key 30 release", "the default"
};

class Problems {
public:
    void add(const std::string& file, const std::string& reason, std::string who) {
        auto it = std::find_if(list_.begin(), list_.end(), [&](const Problem& p) {
            return p.file == file && p.reason == reason;
        });
        if (it == list_.end()) {
            list_.push_back({file, reason, {}});
            it = std::prev(list_.end());
        }
        if (std::find(it->who.begin(), it->who.end(), who) == it->who.end()) {
            it->who.push_back(std::move(who));
        }
    }
    bool empty() const { return list_.empty(); }
    const Problem& first() const { return list_.front(); }
    std::vector<std::string> lines() const {
        std::vector<std::string> lines;
        for (const Problem& p : list_) {
            std::string line = p.file + ": " + p.reason + " (";
            for (std::size_t i = 0; i < p.who.size(); ++i) {
                if (i == 8) {
                    line += ", …";
                    break;
                }
                line += (i == 0 ? "" : ", ") + p.who[i];
            }
            lines.push_back(line + ")");
        }
        return lines;
    }

private:
    std::vector<Problem> list_;
};

// What a selection keeps of the pack: each distinct file at 48 kHz mono.
using ConvertedFiles = std::map<std::string, std::shared_ptr<const AudioBuffer>, std::less<>>;

enum class Decode { checkOnly, keepConverted };
enum class Measure { no, yes };

// Only the conversion's own failure logs; packs load without a log sink of their own.
class SilentLog final : public LogSink {
public:
    void writeLine(std::string_view) override {}
};

struct Inspection {
    CheckedPack checked;
    ConvertedFiles converted; // keepConverted only
};

std::string whoOf(const PackKeySounds& key, bool isDefault, bool release) {
    std::string who = isDefault ? "the default" : "key " + key.packName;
    return release ? who + " release" : who;
}

// Leaves out of `takes` those whose file is broken or whose slice ends past its sound.
void dropBroken(std::vector<PackTake>& takes, const std::string& who,
                const std::map<std::string, std::string, std::less<>>& broken,
                const std::map<std::string, double, std::less<>>& lengths, Problems& problems) {
    std::size_t index = 0;
    const bool several = takes.size() > 1;
    std::erase_if(takes, [&](const PackTake& take) {
        ++index;
        if (const auto it = broken.find(take.file); it != broken.end()) {
            problems.add(take.file, it->second, who);
            return true;
        }
        if (take.slice) {
            const double end = take.slice->startMs + take.slice->durationMs;
            const double available = lengths.find(take.file)->second;
            if (end > available + kSliceEndToleranceMs) {
                const std::string slice =
                    several ? "slice " + std::to_string(index) + " of " + who : "slice of " + who;
                problems.add(take.file,
                             slice + " ends at " + std::to_string(std::lround(end)) +
                                 " ms, past the end of the sound (" +
                                 std::to_string(std::lround(available)) + " ms)",
                             who);
                return true;
            }
        }
        return false;
    });
}

bool playable(const PackModel& model) {
    return !model.keys.empty() || !model.fallback.press.empty() || !model.fallback.release.empty();
}

Inspection inspect(const fs::path& folder, PackCheck check, Decode decode, Measure measure) {
    Inspection result;
    PackDescription description = describe(folder);
    CheckedPack& checked = result.checked;
    checked.model = std::move(description.model);
    checked.descriptor = std::move(description.descriptor);
    checked.totalBytes = description.descriptorBytes;

    // First every file's size and header and the sum of their lengths: a pack past a limit is
    // refused before any of its sound is decoded.
    const std::vector<std::string> files = referencedFiles(checked.model);
    std::map<std::string, std::string, std::less<>> broken; // file → why it cannot play
    std::map<std::string, double, std::less<>> lengths;     // file → length in ms, by its header
    for (const std::string& name : files) {
        std::string problem;
        const auto size = regularFileSize(folder, name, problem);
        if (!size) {
            broken.emplace(name, problem);
            continue;
        }
        if (*size > pack_limits::kMaxFileBytes) {
            refuse(name, "too large (" + std::to_string(*size) + " bytes; at most " +
                             std::to_string(pack_limits::kMaxFileBytes >> 20) + " MiB per file)");
        }
        checked.totalBytes += *size;
        if (checked.totalBytes > pack_limits::kMaxTotalBytes) {
            refuse(name, "the pack grows past " +
                             std::to_string(pack_limits::kMaxTotalBytes >> 20) +
                             " MiB with this file");
        }
        const auto header = readSoundHeader(folder / name, packDecodeLimits());
        if (!header) {
            if (isLimit(header.error())) {
                refuse(name, header.error());
            }
            broken.emplace(name, header.error());
            continue;
        }
        lengths.emplace(name, header->seconds() * 1000.0);
        checked.decodedSeconds += header->seconds();
        if (checked.decodedSeconds > pack_limits::kMaxDecodedSeconds) {
            refuse(name, "the pack's sounds last longer than " +
                             secondsText(pack_limits::kMaxDecodedSeconds) +
                             " s together with this file (" + secondsText(checked.decodedSeconds) +
                             " s)");
        }
    }

    // Then each file decoded, one at a time: a check keeps nothing, a load keeps the file
    // converted to 48 kHz mono and nothing of its own rate and channels.
    SilentLog log;
    PackLevelMeter meter;
    for (const std::string& name : files) {
        if (broken.count(name) != 0) {
            continue;
        }
        auto sound = decodeSoundFile(folder / name, packDecodeLimits());
        if (!sound) {
            if (isLimit(sound.error())) {
                refuse(name, sound.error());
            }
            broken.emplace(name, sound.error());
            continue;
        }
        if (measure == Measure::yes) {
            meter.addFile(name, *sound, checked.model);
        }
        if (decode == Decode::keepConverted) {
            auto converted = convertToCanonical(std::move(*sound), kCanonicalFormat, log);
            if (!converted) {
                refuse(name, "cannot be converted to 48 kHz mono");
            }
            result.converted.emplace(name, toAudioBuffer(std::move(*converted)));
        }
    }

    PackModel& model = checked.model;
    Problems problems;
    dropBroken(model.fallback.press, whoOf(model.fallback, true, false), broken, lengths, problems);
    dropBroken(model.fallback.release, whoOf(model.fallback, true, true), broken, lengths,
               problems);
    for (PackKeySounds& key : model.keys) {
        dropBroken(key.press, whoOf(key, false, false), broken, lengths, problems);
        dropBroken(key.release, whoOf(key, false, true), broken, lengths, problems);
    }
    std::erase_if(model.keys, [](const PackKeySounds& key) {
        return key.press.empty() && key.release.empty();
    });
    if (!problems.empty() && (check == PackCheck::strict || !playable(model))) {
        refuse(problems.first().file, problems.first().reason);
    }
    checked.warnings = problems.lines();
    if (measure == Measure::yes) {
        checked.level = meter.level(model); // of the takes left to play
    }
    checked.keysUnmatched = model.keysUnmatched;
    checked.keysMapped = static_cast<std::size_t>(
        std::count_if(model.keys.begin(), model.keys.end(),
                      [](const PackKeySounds& key) { return key.code < PackKeyMap::kKeyCount; }));
    return result;
}

// Frames [start, start + duration) of `sound` (48 kHz mono), clamped to what it holds and at
// least one frame long: a view, no samples copied.
std::shared_ptr<const AudioBuffer> slice(const std::shared_ptr<const AudioBuffer>& sound,
                                         const PackSlice& part) {
    const double rate = kCanonicalFormat.sampleRate;
    const auto total = static_cast<std::int64_t>(sound->frameLength());
    if (total == 0) {
        return sound;
    }
    const std::int64_t start =
        std::clamp<std::int64_t>(std::llround(part.startMs * rate / 1000.0), 0, total - 1);
    const std::int64_t count =
        std::clamp<std::int64_t>(std::llround(part.durationMs * rate / 1000.0), 1, total - start);
    return AudioBuffer::view(sound, static_cast<std::size_t>(start),
                             static_cast<std::size_t>(count));
}

template <typename Work> auto guarded(Work work) -> decltype(work()) {
    try {
        return work();
    } catch (const Refused& refused) {
        return packRefusal(refused.file, refused.reason);
    } catch (const std::exception& error) {
        return packRefusal(kPackConfigName, error.what());
    }
}

} // namespace

Result<PackDescription> describePackFolder(const fs::path& folder) {
    return guarded([&]() -> Result<PackDescription> { return describe(folder); });
}

bool holdsPackDescription(const fs::path& folder) {
    if (entryExists(folder / kPackConfigName) || entryExists(folder / kPackProfileName)) {
        return true;
    }
    std::error_code error;
    std::size_t seen = 0;
    for (fs::directory_iterator it(folder, error), end;
         !error && it != end && ++seen <= kMaxListedEntries; it.increment(error)) {
        if (isScanCodeFileName(it->path().filename().string())) {
            return true;
        }
    }
    return false;
}

Result<CheckedPack> checkPackFolder(const fs::path& folder, PackCheck check) {
    return guarded([&]() -> Result<CheckedPack> {
        return inspect(folder, check, Decode::checkOnly, Measure::yes).checked;
    });
}

Result<PackSounds> loadPackSounds(const fs::path& folder, const std::string& namePrefix,
                                  PackLevelUse levelUse) {
    return guarded([&]() -> Result<PackSounds> {
        const Measure measure = levelUse == PackLevelUse::measure ? Measure::yes : Measure::no;
        Inspection inspection = inspect(folder, PackCheck::lenient, Decode::keepConverted, measure);
        const PackModel& model = inspection.checked.model;
        PackSounds sounds;
        sounds.warnings = inspection.checked.warnings;
        if (measure == Measure::yes) {
            sounds.level = inspection.checked.level;
        }
        // One buffer per distinct take: a file, or a view of a slice of one.
        std::map<std::string, std::string, std::less<>> nameOfTake;
        auto soundName = [&](const PackTake& take) -> std::string {
            std::string identity = take.file;
            if (take.slice) {
                identity += "@" + std::to_string(take.slice->startMs) + "+" +
                            std::to_string(take.slice->durationMs);
            }
            if (const auto it = nameOfTake.find(identity); it != nameOfTake.end()) {
                return it->second;
            }
            const std::shared_ptr<const AudioBuffer>& whole =
                inspection.converted.find(take.file)->second;
            std::string name = namePrefix + std::to_string(sounds.buffers.size());
            sounds.buffers.emplace_back(name, take.slice ? slice(whole, *take.slice) : whole);
            nameOfTake.emplace(identity, name);
            return name;
        };
        auto namesOf = [&](const std::vector<PackTake>& takes) {
            PackKeyMap::Takes names;
            for (const PackTake& take : takes) {
                names.push_back(soundName(take));
            }
            return names;
        };

        PackKeyMap& keys = sounds.keys;
        keys.options = model.options;
        keys.defaultPress = namesOf(model.fallback.press);
        keys.defaultRelease = namesOf(model.fallback.release);
        PackKeyMap::Takes first;
        PackKeyMap::Takes keyA;
        for (const PackKeySounds& key : model.keys) {
            PackKeyMap::Takes press = namesOf(key.press);
            PackKeyMap::Takes release = namesOf(key.release);
            if (first.empty()) {
                first = press;
            }
            if (key.code == key::a) { // the A key: the most ordinary key of all
                keyA = press;
            }
            if (key.code < PackKeyMap::kKeyCount) {
                keys.press[key.code] = std::move(press);
                keys.release[key.code] = std::move(release);
            }
        }
        // The default: the pack's own, else the A key's sound, else the first key's.
        if (keys.defaultPress.empty()) {
            keys.defaultPress = !keyA.empty() ? keyA : first;
        }
        for (const auto& [file, buffer] : inspection.converted) {
            sounds.decodedFrames += buffer->frameLength();
        }
        return sounds;
    });
}

Result<PackFingerprint> fingerprintPackFolder(const fs::path& folder) {
    return guarded([&]() -> Result<PackFingerprint> {
        const PackDescription description = describe(folder);
        std::vector<std::string> names;
        if (!description.descriptor.empty()) {
            names.push_back(description.descriptor);
        }
        for (std::string& name : referencedFiles(description.model)) {
            names.push_back(std::move(name));
        }
        PackFingerprint fingerprint;
        for (std::string& name : names) {
            PackFingerprint::File file;
            std::string problem;
            // A file gone missing or broken counts as changed: a load looks at it again.
            file.bytes = regularFileSize(folder, name, problem).value_or(0);
            std::error_code error;
            const auto modified = fs::last_write_time(folder / name, error);
            if (!error) {
                file.modifiedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                      modified.time_since_epoch())
                                      .count();
            }
            file.name = std::move(name);
            fingerprint.files.push_back(std::move(file));
        }
        return fingerprint;
    });
}

} // namespace kivo
