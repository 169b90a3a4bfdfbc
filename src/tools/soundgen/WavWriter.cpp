#include "WavWriter.h"

#include "Signal.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace kivo::soundgen {

Result<void> writeWav(const std::filesystem::path& path, const std::vector<float>& samples) {
    SF_INFO info{};
    info.samplerate = static_cast<int>(kSampleRate);
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        return fail(sf_strerror(nullptr));
    }
    std::vector<short> pcm(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        pcm[i] = static_cast<short>(
            std::clamp(std::lround(static_cast<double>(samples[i]) * 32768.0), -32768L, 32767L));
    }
    const auto frames = static_cast<sf_count_t>(pcm.size());
    Result<void> written;
    if (sf_write_short(file, pcm.data(), frames) != frames) {
        written = fail(sf_strerror(file));
    }
    sf_close(file);
    return written;
}

} // namespace kivo::soundgen
