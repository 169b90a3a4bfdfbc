#include "core/pipeline/WavFileWriter.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace kivo {

namespace {

constexpr std::uint16_t kFormatIeeeFloat = 3; // WAVE_FORMAT_IEEE_FLOAT
constexpr std::uint16_t kBitsPerSample = 32;
// RIFF "fmt " (18) + "fact" (4) + "data" chunk headers; RF64 adds its "ds64" chunk (28).
constexpr std::size_t kFmtBytes = 18;
constexpr std::size_t kDs64Bytes = 28;

// The header as little-endian bytes.
class HeaderBytes {
public:
    void tag(const char (&name)[5]) { bytes_.insert(bytes_.end(), name, name + 4); }
    void u16(std::uint16_t value) { put(value, 2); }
    void u32(std::uint32_t value) { put(value, 4); }
    void u64(std::uint64_t value) { put(value, 8); }
    const std::vector<unsigned char>& bytes() const { return bytes_; }

private:
    void put(std::uint64_t value, int count) {
        for (int i = 0; i < count; ++i) {
            bytes_.push_back(static_cast<unsigned char>(value >> (8 * i)));
        }
    }
    std::vector<unsigned char> bytes_;
};

std::string errnoText() {
    return std::strerror(errno);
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
    if (channels < 1) {
        return fail("a WAV file needs at least one channel");
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return fail(errnoText());
    }
    file_ = file;
    samplesWritten_ = 0;
    sampleRate_ = sampleRate;
    channels_ = channels;
    container_ = container;
    failed_ = false;
    // The header with the sizes of an empty file, so that what is written lands after it.
    if (auto written = writeHeader(); !written) {
        std::fclose(file_);
        file_ = nullptr;
        return written;
    }
    return {};
}

Result<void> WavFileWriter::writeHeader() {
    const std::uint64_t dataBytes = samplesWritten_ * sizeof(float);
    const std::uint64_t frames = samplesWritten_ / static_cast<std::uint64_t>(channels_);
    const auto blockAlign = static_cast<std::uint16_t>(channels_ * sizeof(float));
    const bool rf64 = container_ == WavContainer::rf64;
    // Everything after the RIFF size field: "WAVE", the chunks and the samples.
    const std::uint64_t riffBytes =
        4 + (rf64 ? 8 + kDs64Bytes : 0) + 8 + kFmtBytes + 8 + 4 + 8 + dataBytes;
    HeaderBytes header;
    header.tag(rf64 ? "RF64" : "RIFF");
    header.u32(rf64 ? 0xFFFFFFFFU : static_cast<std::uint32_t>(riffBytes));
    header.tag("WAVE");
    if (rf64) {
        header.tag("ds64");
        header.u32(kDs64Bytes);
        header.u64(riffBytes);
        header.u64(dataBytes);
        header.u64(frames);
        header.u32(0); // no table of other chunks' sizes
    }
    header.tag("fmt ");
    header.u32(kFmtBytes);
    header.u16(kFormatIeeeFloat);
    header.u16(static_cast<std::uint16_t>(channels_));
    header.u32(static_cast<std::uint32_t>(sampleRate_));
    header.u32(static_cast<std::uint32_t>(sampleRate_) * blockAlign);
    header.u16(blockAlign);
    header.u16(kBitsPerSample);
    header.u16(0); // cbSize: no extension
    header.tag("fact");
    header.u32(4);
    header.u32(rf64 ? 0xFFFFFFFFU : static_cast<std::uint32_t>(frames));
    header.tag("data");
    header.u32(rf64 ? 0xFFFFFFFFU : static_cast<std::uint32_t>(dataBytes));
    const auto& bytes = header.bytes();
    if (std::fseek(file_, 0, SEEK_SET) != 0 ||
        std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        return fail(errnoText());
    }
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
    // Little-endian on every host, a block at a time.
    std::array<unsigned char, 4096> block{};
    std::size_t filled = 0;
    const auto flush = [&] {
        const bool ok = std::fwrite(block.data(), 1, filled, file_) == filled;
        filled = 0;
        return ok;
    };
    for (const float sample : samples) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &sample, sizeof bits);
        for (int i = 0; i < 4; ++i) {
            block[filled++] = static_cast<unsigned char>(bits >> (8 * i));
        }
        if (filled == block.size() && !flush()) {
            break;
        }
    }
    if (filled != 0) {
        flush();
    }
    if (std::ferror(file_) != 0) {
        failed_ = true;
        return fail(errnoText());
    }
    samplesWritten_ += samples.size();
    return {};
}

Result<void> WavFileWriter::close() {
    if (file_ == nullptr) {
        return {};
    }
    Result<void> closed;
    if (failed_) {
        closed = fail("an earlier write failed");
    } else if (std::fflush(file_) != 0) {
        closed = fail(errnoText());
    } else if (closed = writeHeader(); closed && std::fflush(file_) != 0) {
        closed = fail(errnoText());
    }
    if (std::fclose(file_) != 0 && closed) {
        closed = fail(errnoText());
    }
    file_ = nullptr;
    return closed;
}

} // namespace kivo
