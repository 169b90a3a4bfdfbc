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
    std::string ignored;
    close(ignored);
}

bool WavFileWriter::open(const std::filesystem::path& path, int sampleRate, std::string& error,
                         WavContainer container, int channels) {
    std::string ignored;
    close(ignored);
    SF_INFO info{};
    info.samplerate = sampleRate;
    if (channels < 1) {
        error = "a WAV file needs at least one channel";
        return false;
    }
    info.channels = channels;
    info.format =
        (container == WavContainer::rf64 ? SF_FORMAT_RF64 : SF_FORMAT_WAV) | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        error = sf_strerror(nullptr);
        return false;
    }
    // The peak chunk carries the time of writing; without it the bytes depend on the samples
    // only.
    sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    file_ = file;
    samplesWritten_ = 0;
    channels_ = channels;
    container_ = container;
    return true;
}

bool WavFileWriter::write(std::span<const float> samples, std::string& error) {
    if (file_ == nullptr) {
        error = "file is not open";
        return false;
    }
    if (container_ == WavContainer::wav &&
        (samplesWritten_ + samples.size()) * sizeof(float) > dataLimitBytes_) {
        error = "a WAV file cannot hold more than 4 GiB";
        return false;
    }
    if (samples.size() % static_cast<std::size_t>(channels_) != 0) {
        error = "samples end inside a frame";
        return false;
    }
    const auto count =
        static_cast<sf_count_t>(samples.size() / static_cast<std::size_t>(channels_));
    if (sf_writef_float(handle(file_), samples.data(), count) != count) {
        error = sf_strerror(handle(file_));
        return false;
    }
    samplesWritten_ += samples.size();
    return true;
}

bool WavFileWriter::close(std::string& error) {
    if (file_ == nullptr) {
        return true;
    }
    const int result = sf_close(handle(file_));
    file_ = nullptr;
    if (result != 0) {
        error = sf_error_number(result);
        return false;
    }
    return true;
}

} // namespace kivo
