#include "core/audio/library/CanonicalConversion.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace kivo {

namespace {

constexpr std::uint32_t kCapacitySlackFrames = 64;

// Same channel count: the channels as they are. Many into one: their average, frame by frame.
std::vector<std::vector<float>> mapChannels(const PcmBuffer& buffer, std::uint32_t targetCount) {
    const std::uint32_t frames = buffer.frameLength;
    if (targetCount == buffer.format.channelCount) {
        std::vector<std::vector<float>> out;
        out.reserve(targetCount);
        for (const auto& channel : buffer.channels) {
            out.emplace_back(channel.begin(), channel.begin() + frames);
        }
        return out;
    }
    std::vector<float> mono(frames, 0.0F);
    const auto weight = 1.0F / static_cast<float>(buffer.format.channelCount);
    for (const auto& channel : buffer.channels) {
        for (std::uint32_t i = 0; i < frames; ++i) {
            mono[i] += channel[i] * weight;
        }
    }
    return {std::move(mono)};
}

} // namespace

bool conversionExists(AudioFormat from, AudioFormat to) {
    const bool ratesUsable = std::isfinite(from.sampleRate) && from.sampleRate > 0.0 &&
                             std::isfinite(to.sampleRate) && to.sampleRate > 0.0;
    const bool channelsMappable =
        from.channelCount >= 1 && (to.channelCount == 1 || to.channelCount == from.channelCount);
    return ratesUsable && channelsMappable;
}

std::optional<PcmBuffer> convertToCanonical(PcmBuffer buffer, AudioFormat target, LogSink& log) {
    if (buffer.format == target) {
        return buffer;
    }
    if (!conversionExists(buffer.format, target) ||
        buffer.channels.size() != buffer.format.channelCount) {
        return std::nullopt;
    }
    const double ratio = target.sampleRate / buffer.format.sampleRate;
    const double capacity = std::trunc(ratio * static_cast<double>(buffer.frameLength));
    if (capacity >
        static_cast<double>(std::numeric_limits<std::uint32_t>::max() - kCapacitySlackFrames)) {
        return std::nullopt;
    }
    PcmBuffer out =
        PcmBuffer::make(target, static_cast<std::uint32_t>(capacity) + kCapacitySlackFrames);

    std::vector<std::vector<float>> mapped = mapChannels(buffer, target.channelCount);
    if (buffer.format.sampleRate == target.sampleRate) {
        for (std::uint32_t c = 0; c < target.channelCount; ++c) {
            std::copy(mapped[c].begin(), mapped[c].end(), out.channels[c].begin());
        }
        out.frameLength = buffer.frameLength;
        return out;
    }

    // libsamplerate works on interleaved frames; the converted channels are resampled one by
    // one, which gives the same result for independent channels and needs no interleaving.
    for (std::uint32_t c = 0; c < target.channelCount; ++c) {
        SRC_DATA data{};
        data.data_in = mapped[c].data();
        data.input_frames = static_cast<long>(buffer.frameLength);
        data.data_out = out.channels[c].data();
        data.output_frames = static_cast<long>(out.frameCapacity);
        data.src_ratio = ratio;
        data.end_of_input = 1;
        const int error = src_simple(&data, SRC_SINC_BEST_QUALITY, 1);
        if (error != 0) {
            log.write(std::string("Sample convert failed: ") + src_strerror(error));
            return std::nullopt;
        }
        out.frameLength = static_cast<std::uint32_t>(data.output_frames_gen);
    }
    return out;
}

} // namespace kivo
