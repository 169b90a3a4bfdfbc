#pragma once

#include "core/ports/LogSink.h"

#include <cstdio>
#include <mutex>

namespace kivo::cli {

// The command line's log: every "[Purlo] " line on stderr, whole lines only, from any thread.
class StderrLog final : public LogSink {
private:
    void writeLine(std::string_view line) override {
        std::lock_guard guard(lock_);
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    }

    std::mutex lock_;
};

} // namespace kivo::cli
