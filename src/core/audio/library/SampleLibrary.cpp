#include "core/audio/library/SampleLibrary.h"

#include "core/audio/library/CanonicalConversion.h"
#include "core/audio/library/SoundDecoder.h"

#include <string>
#include <system_error>
#include <utility>

namespace kivo {

namespace {

// A sample name that could leave the resource directory ("../x", "a/b", an absolute path) is
// not looked up on disk; only plain file names are.
bool isPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

bool isRegularFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

} // namespace

SampleLibrary::SampleLibrary(std::filesystem::path resourceDir, LogSink& log)
    : resourceDir_(std::move(resourceDir)), log_(log) {}

const BundleSoundIndex& SampleLibrary::index() {
    std::call_once(indexOnce_, [this] {
        index_ = std::make_unique<const BundleSoundIndex>(resourceDir_);
        log_.write("Sound index: " + std::to_string(index_->size()) + " wav files found.");
    });
    return *index_;
}

std::optional<std::filesystem::path> SampleLibrary::locate(std::string_view sampleName) {
    if (auto indexed = index().find(sampleName)) {
        return indexed;
    }
    if (!isPlainFileName(sampleName)) {
        return std::nullopt;
    }
    // A file added after the index was built is still found by its exact name.
    const std::string fileName = std::string(sampleName) + ".wav";
    for (const auto& candidate : {resourceDir_ / fileName, resourceDir_ / "Sounds" / fileName}) {
        if (isRegularFile(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

Result<PcmBuffer> SampleLibrary::loadSample(std::string_view sampleName, AudioFormat target) {
    const std::optional<std::filesystem::path> file = locate(sampleName);
    if (!file) {
        return fail("no such file in the resources");
    }
    auto decoded = decodeSoundFile(*file);
    if (!decoded) {
        return fail(decoded.error());
    }
    if (!conversionExists(decoded->format, target)) {
        return fail("no conversion to the target format");
    }
    std::optional<PcmBuffer> converted = convertToCanonical(std::move(*decoded), target, log_);
    if (!converted) {
        return fail(std::string(kConversionFailed)); // the converter logged why
    }
    return std::move(*converted);
}

void SampleLibrary::preload(std::span<const std::string_view> sampleNames, SampleCache& cache) {
    for (std::string_view name : sampleNames) {
        if (cache.contains(name)) {
            continue;
        }
        auto buffer = loadSample(name, kCanonicalFormat);
        if (!buffer) {
            // A converter error has logged its own line already.
            if (buffer.error() != kConversionFailed) {
                log_.write("Sample refused: " + std::string(name) + ".wav — " + buffer.error() +
                           ".");
            }
            log_.write("Sample missing: " + std::string(name) +
                       ".wav (fallback click will be used).");
            continue;
        }
        cache.store(name, std::move(*buffer));
    }
}

} // namespace kivo
