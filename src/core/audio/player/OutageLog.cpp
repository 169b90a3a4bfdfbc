#include "core/audio/player/OutageLog.h"

#include <algorithm>
#include <cmath>

namespace kivo {

namespace {

std::string wholeSeconds(double seconds) {
    return std::to_string(static_cast<long long>(std::floor(std::max(0.0, seconds))));
}

} // namespace

std::optional<std::string> OutageLog::startFailed(double now, const std::string& error) {
    reason_ = error;
    if (since_ && now - lastLine_ < kReminderInterval) {
        return std::nullopt;
    }
    if (!since_) {
        since_ = now;
        dropped_ = 0;
    }
    lastLine_ = now;
    return "Audio engine failed to start: " + error;
}

std::optional<std::string> OutageLog::dropped(double now) {
    if (!since_) {
        return std::nullopt; // a restart in progress, not an outage (yet)
    }
    ++dropped_;
    if (now - lastLine_ < kReminderInterval) {
        return std::nullopt;
    }
    lastLine_ = now;
    return "Audio output still unavailable after " + wholeSeconds(now - *since_) + "s — " +
           std::to_string(dropped_) + " sounds dropped so far.";
}

std::optional<std::string> OutageLog::recovered(double now) {
    if (!since_) {
        return std::nullopt;
    }
    std::string line = "Sound is back after " + wholeSeconds(now - *since_) + "s without output (" +
                       std::to_string(dropped_) + " sounds dropped).";
    since_.reset();
    dropped_ = 0;
    reason_.clear();
    return line;
}

} // namespace kivo
