#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>

namespace kivo {

// Streams mono 32-bit float samples into a WAV file at a fixed rate. The file holds nothing
// that changes from run to run (no peak chunk with its time stamp), so the same samples give
// the same bytes.
//
// Threads: one thread at a time.
class WavFileWriter {
public:
    WavFileWriter() = default;
    ~WavFileWriter(); // closes the file (completing its header)
    WavFileWriter(const WavFileWriter&) = delete;
    WavFileWriter& operator=(const WavFileWriter&) = delete;

    // Creates or replaces `path`. Returns false and sets `error` when it cannot be written.
    bool open(const std::filesystem::path& path, int sampleRate, std::string& error);
    // Appends the samples. Returns false and sets `error` when the write failed.
    bool write(std::span<const float> samples, std::string& error);
    // Completes the header and closes. Returns false and sets `error` when that failed.
    bool close(std::string& error);

private:
    void* file_ = nullptr; // SNDFILE*, kept opaque so callers need no libsndfile header
    std::size_t framesWritten_ = 0;
};

} // namespace kivo
