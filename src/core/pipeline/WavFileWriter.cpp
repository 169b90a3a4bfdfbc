#include "core/pipeline/WavFileWriter.h"

#include <sndfile.h>

#include <algorithm>

namespace kivo {

namespace {

SNDFILE* handle(void* file) {
    return static_cast<SNDFILE*>(file);
}

} // namespace

WavContainer wavContainerFor(std::uint64_t frames, int channels) {
    const auto perFrame = sizeof(float) * static_cast<std::uint64_t>(std::max(channels, 1));
    return frames <= kWavDataLimitBytes / perFrame ? WavContainer::wav : WavContainer::rf64;
}

WavFileWriter::~WavFileWriter() {
    (void)close(); // a destructor has nowhere to report it; call close() to know
}

Result<void> WavFileWriter::open(const std::filesystem::path& path, int sampleRate,
                                 WavContainer container, int channels) {
    (void)close(); // an earlier file that was not closed: it is done with
    SF_INFO info{};
    info.samplerate = sampleRate;
    if (channels < 1) {
        return fail("a WAV file needs at least one channel");
    }
    info.channels = channels;
    info.format =
        (container == WavContainer::rf64 ? SF_FORMAT_RF64 : SF_FORMAT_WAV) | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        return fail(sf_strerror(nullptr));
    }
    // The peak chunk carries the time of writing; without it the bytes depend on the samples
    // only.
    sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    file_ = file;
    samplesWritten_ = 0;
    channels_ = channels;
    container_ = container;
    return {};
}

Result<void> WavFileWriter::write(std::span<const float> samples) {
    if (file_ == nullptr) {
        return fail("file is not open");
    }
    if (container_ == WavContainer::wav &&
        (samplesWritten_ + samples.size()) * sizeof(float) > dataLimitBytes_) {
        return fail("a WAV file cannot hold more than 4 GiB");
    }
    if (samples.size() % static_cast<std::size_t>(channels_) != 0) {
        return fail("samples end inside a frame");
    }
    const auto count =
        static_cast<sf_count_t>(samples.size() / static_cast<std::size_t>(channels_));
    if (sf_writef_float(handle(file_), samples.data(), count) != count) {
        return fail(sf_strerror(handle(file_)));
    }
    samplesWritten_ += samples.size();
    return {};
}

Result<void> WavFileWriter::close() {
    if (file_ == nullptr) {
        return {};
    }
    const int result = sf_close(handle(file_));
    file_ = nullptr;
    if (result != 0) {
        return fail(sf_error_number(result));
    }
    return {};
}

} // namespace kivo
