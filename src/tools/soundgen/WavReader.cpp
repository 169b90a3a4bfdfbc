#include "WavReader.h"

#include <sndfile.h>

namespace kivo::soundgen {

std::optional<std::vector<float>> readMonoWav(const std::filesystem::path& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        return std::nullopt;
    }
    std::vector<float> interleaved(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    std::vector<float> mono(static_cast<std::size_t>(info.frames));
    for (std::size_t i = 0; i < mono.size(); ++i) {
        mono[i] = interleaved[i * static_cast<std::size_t>(info.channels)];
    }
    return mono;
}

} // namespace kivo::soundgen
