#pragma once

#include <cstddef>
#include <string_view>

namespace kivo {

// The application's log. Callers hand write() one message, without prefix or newline; the log
// receives it as one line that starts with "[Purlo] ". The prefix is added here and nowhere
// else, so no caller spells it and every sink (syslog and stderr, the command line's stderr,
// the tests' capturing logs) gets each line exactly as a user reads it.
//
// Threads: write() is callable from any thread except the audio render callback, which never
// logs; it allocates nothing for a line of up to kInlineLineBytes. An implementation's
// writeLine() is called on the writer's thread and must take care of its own locking.
class LogSink {
public:
    static constexpr std::string_view kPrefix = "[Purlo] ";
    // Lines up to this length (prefix included) are put together on the stack.
    static constexpr std::size_t kInlineLineBytes = 512;

    virtual ~LogSink() = default;

    // Logs the line "[Purlo] " + `message`. `message` must not start with the prefix itself.
    void write(std::string_view message);

protected:
    // One whole line, prefix included, without a newline.
    virtual void writeLine(std::string_view line) = 0;
};

} // namespace kivo
