// Feeds arbitrary bytes through the sample loading path as the application runs it: a file
// named like a shipped sample, found through the index, decoded and converted to 48 kHz mono.
// A crash, a sanitizer report, or a buffer that breaks its own size invariants is a finding.
#include "core/audio/library/SampleLibrary.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

namespace {

class DiscardingLog final : public kivo::LogSink {
public:
    void writeLine(std::string_view) override {}
};

struct Fixture {
    Fixture() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kivo-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        dir = pattern;
        file = dir / "fuzzed.wav";
        library = std::make_unique<kivo::SampleLibrary>(dir, log);
    }
    ~Fixture() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::filesystem::path dir;
    std::filesystem::path file;
    DiscardingLog log;
    std::unique_ptr<kivo::SampleLibrary> library;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fixture fixture;
    {
        std::ofstream out(fixture.file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const auto buffer = fixture.library->loadSample("fuzzed", kivo::kCanonicalFormat);
    if (buffer) {
        const bool consistent = buffer->format == kivo::kCanonicalFormat &&
                                buffer->channels.size() == 1 &&
                                buffer->frameLength <= buffer->frameCapacity &&
                                buffer->channels[0].size() == buffer->frameCapacity;
        if (!consistent) {
            std::abort();
        }
    }
    return 0;
}
