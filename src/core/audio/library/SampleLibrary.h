#pragma once

// Finds, decodes and converts the shipped samples. Thread use: loadSample and preload may run
// on any thread, concurrently; the file index is built once, on the first load, under a
// one-time guard. Nothing here holds a lock while a file is read or converted.

#include "core/audio/library/BundleSoundIndex.h"
#include "core/audio/library/PcmBuffer.h"
#include "core/audio/library/SampleCache.h"
#include "core/ports/LogSink.h"
#include "core/util/Result.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kivo {

class SampleLibrary {
public:
    // `resourceDir` holds the samples at its top level or in its "Sounds" subdirectory. `log`
    // must outlive the library.
    SampleLibrary(std::filesystem::path resourceDir, LogSink& log);

    // The sample's file decoded and converted to `target`, or why not in a few words when it is
    // not found or cannot be read or converted. Logs nothing itself except a failed conversion
    // (and the index line on the first call): a converter error logs its own line, and its
    // refusal is kConversionFailed.
    Result<PcmBuffer> loadSample(std::string_view sampleName, AudioFormat target);
    static constexpr std::string_view kConversionFailed = "the conversion failed";

    // For each name in order that `cache` does not hold yet: load it in the canonical format
    // and store it, or log the reason ("Sample refused: <name>.wav — <reason>.") and
    // "Sample missing: <name>.wav (fallback click will be used)." and go on with the
    // next name.
    void preload(std::span<const std::string_view> sampleNames, SampleCache& cache);

private:
    const BundleSoundIndex& index();
    std::optional<std::filesystem::path> locate(std::string_view sampleName);

    std::filesystem::path resourceDir_;
    LogSink& log_;
    std::once_flag indexOnce_;
    std::unique_ptr<const BundleSoundIndex> index_;
};

} // namespace kivo
