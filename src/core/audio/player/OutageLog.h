#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kivo {

// Decides which lines an output outage writes, so a lost sound server costs the log a few
// lines however many sounds are asked for meanwhile: the first failure at once, then at most
// one reminder every 10 s while it lasts, and one line when sound is back.
//
// Times are the caller's clock, in seconds. Not thread-safe: the sample player calls it under
// its lock. Nothing here allocates except the returned lines.
class OutageLog {
public:
    static constexpr double kReminderInterval = 10.0; // seconds between lines of one outage

    // A start failed. Gives the failure line when this begins an outage, or when it comes
    // 10 s or more after the outage's last line; nothing otherwise.
    std::optional<std::string> startFailed(double now, const std::string& error);
    // A request was dropped because no output runs. Counts it; gives a reminder line when an
    // outage is on and 10 s or more have passed since its last line.
    std::optional<std::string> dropped(double now);
    // The engine runs again. Gives the line that sound is back when an outage was on, and ends
    // it.
    std::optional<std::string> recovered(double now);

    bool inOutage() const { return since_.has_value(); }
    // Why the latest start of this outage failed, as the output said it; empty outside one.
    const std::string& reason() const { return reason_; }
    // Requests dropped since the outage began (0 outside an outage).
    std::uint64_t droppedCount() const { return dropped_; }

private:
    std::optional<double> since_; // when the outage began
    double lastLine_ = 0.0;
    std::uint64_t dropped_ = 0;
    std::string reason_; // the latest start failure of the outage under way
};

} // namespace kivo
