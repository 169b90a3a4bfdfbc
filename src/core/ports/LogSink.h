#pragma once

#include <string_view>

namespace kivo {

// Receives one complete log line, already starting with "[Purlo] " and without a newline.
// Callable from any thread except the audio render callback, which never logs.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(std::string_view line) = 0;
};

} // namespace kivo
