#include "core/soundpack/PackFolder.h"

#include "core/audio/library/CanonicalConversion.h"
#include "core/audio/library/SoundDecoder.h"
#include "core/soundpack/PackKeyCodes.h"
#include "core/soundpack/PackLimits.h"

#include <algorithm>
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

// The size of `name` inside `folder`, after checking that no component of the path is a
// symbolic link and that it names a regular file.
std::uintmax_t regularFileSize(const fs::path& folder, const std::string& name) {
    fs::path path = folder;
    const fs::path relative(name);
    for (auto part = relative.begin(); part != relative.end(); ++part) {
        path /= *part;
        std::error_code error;
        const fs::file_status status = fs::symlink_status(path, error);
        if (error || status.type() == fs::file_type::not_found) {
            refuse(name, "missing");
        }
        if (status.type() == fs::file_type::symlink) {
            refuse(name, "is a symbolic link (refused: it could point outside the pack)");
        }
        const bool last = std::next(part) == relative.end();
        if (!last && status.type() != fs::file_type::directory) {
            refuse(name, "missing");
        }
        if (last && status.type() != fs::file_type::regular) {
            refuse(name, "is not a regular file");
        }
    }
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error) {
        refuse(name, "cannot be read (" + error.message() + ")");
    }
    return size;
}

std::string readConfig(const fs::path& folder) {
    const std::string name(kPackConfigName);
    const std::uintmax_t size = regularFileSize(folder, name);
    if (size > pack_limits::kMaxConfigBytes) {
        refuse(name, "too large (" + std::to_string(size) + " bytes; at most " +
                         std::to_string(pack_limits::kMaxConfigBytes >> 20) + " MiB)");
    }
    std::ifstream in(folder / name, std::ios::binary);
    std::string text(static_cast<std::size_t>(size), '\0');
    if (!in.read(text.data(), static_cast<std::streamsize>(size))) {
        refuse(name, "cannot be read");
    }
    return text;
}

DecodeLimits packDecodeLimits() {
    return {pack_limits::kMaxFileBytes, pack_limits::kMaxSoundSeconds,
            pack_limits::kMaxDecodedSamples};
}

double lengthMs(const PcmBuffer& sound) {
    return sound.frameLength * 1000.0 / sound.format.sampleRate;
}

// A slice may end up to this much past the file's end: the packs round their times to whole
// milliseconds.
constexpr double kSliceEndToleranceMs = 1.0;

struct Inspection {
    CheckedPack checked;
    std::map<std::string, PcmBuffer, std::less<>> decoded; // kept only when asked for
};

Inspection inspect(const fs::path& folder, bool keepDecoded) {
    Inspection result;
    const std::string text = readConfig(folder);
    auto parsed = parsePackConfig(text);
    if (!parsed) {
        refuse(std::string(kPackConfigName), parsed.error());
    }
    CheckedPack& checked = result.checked;
    checked.config = std::move(*parsed);
    checked.totalBytes = text.size();

    std::map<std::string, double, std::less<>> lengths; // file → decoded length in ms
    for (const std::string& name : referencedFiles(checked.config)) {
        const std::uintmax_t size = regularFileSize(folder, name);
        if (size > pack_limits::kMaxFileBytes) {
            refuse(name, "too large (" + std::to_string(size) + " bytes; at most " +
                             std::to_string(pack_limits::kMaxFileBytes >> 20) + " MiB per file)");
        }
        checked.totalBytes += size;
        if (checked.totalBytes > pack_limits::kMaxTotalBytes) {
            refuse(name, "the pack grows past " +
                             std::to_string(pack_limits::kMaxTotalBytes >> 20) +
                             " MiB with this file");
        }
        auto sound = decodeSoundFile(folder / name, packDecodeLimits());
        if (!sound) {
            refuse(name, sound.error());
        }
        lengths.emplace(name, lengthMs(*sound));
        if (keepDecoded) {
            result.decoded.emplace(name, std::move(*sound));
        }
    }

    const PackConfig& config = checked.config;
    std::vector<bool> taken(PackKeyMap::kKeyCount, false);
    for (const PackDefine& define : config.defines) {
        if (define.slice) {
            const double end = define.slice->startMs + define.slice->durationMs;
            const double available = lengths.find(config.sound)->second;
            if (end > available + kSliceEndToleranceMs) {
                refuse(config.sound, "slice of key " + std::to_string(define.scanCode) +
                                         " ends at " + std::to_string(std::lround(end)) +
                                         " ms, past the end of the sound (" +
                                         std::to_string(std::lround(available)) + " ms)");
            }
        }
        const auto key = evdevCodeOfPackKey(define.scanCode);
        if (!key) {
            checked.keysUnmatched.push_back(define.scanCode);
        } else {
            ++checked.keysMapped;
        }
    }
    return result;
}

// Frames [start, start + count) of `sound`, clamped to what it holds (at least one frame).
PcmBuffer cut(const PcmBuffer& sound, const PackSlice& slice) {
    const double rate = sound.format.sampleRate;
    const auto total = static_cast<std::int64_t>(sound.frameLength);
    const std::int64_t start =
        std::clamp<std::int64_t>(std::llround(slice.startMs * rate / 1000.0), 0, total - 1);
    const std::int64_t count =
        std::clamp<std::int64_t>(std::llround(slice.durationMs * rate / 1000.0), 1, total - start);
    PcmBuffer piece = PcmBuffer::make(sound.format, static_cast<std::uint32_t>(count));
    piece.frameLength = piece.frameCapacity;
    for (std::size_t c = 0; c < sound.channels.size(); ++c) {
        std::copy_n(sound.channels[c].begin() + start, count, piece.channels[c].begin());
    }
    return piece;
}

// Only the conversion's own failure logs; packs load without a log sink of their own.
class SilentLog final : public LogSink {
public:
    void writeLine(std::string_view) override {}
};

} // namespace

Result<CheckedPack> checkPackFolder(const fs::path& folder) {
    try {
        return inspect(folder, false).checked;
    } catch (const Refused& refused) {
        return packRefusal(refused.file, refused.reason);
    } catch (const std::exception& error) {
        return packRefusal(kPackConfigName, error.what());
    }
}

Result<PackSounds> loadPackSounds(const fs::path& folder, const std::string& namePrefix) {
    try {
        Inspection inspection = inspect(folder, true);
        const PackConfig& config = inspection.checked.config;
        PackSounds sounds;
        SilentLog log;
        // One buffer per distinct sound: a file (multi) or a slice of the one file (single).
        std::map<std::string, std::string, std::less<>> nameOfSound;
        auto soundName = [&](const std::string& file,
                             const std::optional<PackSlice>& slice) -> std::string {
            std::string identity = file;
            if (slice) {
                identity +=
                    "@" + std::to_string(slice->startMs) + "+" + std::to_string(slice->durationMs);
            }
            if (const auto it = nameOfSound.find(identity); it != nameOfSound.end()) {
                return it->second;
            }
            const PcmBuffer& whole = inspection.decoded.find(file)->second;
            auto converted =
                convertToCanonical(slice ? cut(whole, *slice) : whole, kCanonicalFormat, log);
            if (!converted) {
                refuse(file, "cannot be converted to 48 kHz mono");
            }
            std::string name = namePrefix + std::to_string(sounds.buffers.size());
            sounds.buffers.emplace_back(name, std::move(*converted));
            nameOfSound.emplace(identity, name);
            return name;
        };

        std::string firstName;
        std::string keyAName;
        for (const PackDefine& define : config.defines) {
            const std::string name = config.layout == PackLayout::single
                                         ? soundName(config.sound, define.slice)
                                         : soundName(define.file, std::nullopt);
            if (firstName.empty()) {
                firstName = name;
            }
            const auto key = evdevCodeOfPackKey(define.scanCode);
            if (!key) {
                continue;
            }
            std::string& slot = sounds.keys.names[*key];
            if (slot.empty()) {
                slot = name;
            }
            if (define.scanCode == 30) { // the A key: the most ordinary key of all
                keyAName = name;
            }
        }
        // The default: a multi pack's own "sound", else the A key's sound, else the first.
        if (config.layout == PackLayout::multi && !config.sound.empty()) {
            sounds.keys.defaultName = soundName(config.sound, std::nullopt);
        } else {
            sounds.keys.defaultName = !keyAName.empty() ? keyAName : firstName;
        }
        return sounds;
    } catch (const Refused& refused) {
        return packRefusal(refused.file, refused.reason);
    } catch (const std::exception& error) {
        return packRefusal(kPackConfigName, error.what());
    }
}

} // namespace kivo
