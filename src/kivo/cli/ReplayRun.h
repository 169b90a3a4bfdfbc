#pragma once

#include "core/trace/TraceEvent.h"

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <vector>

namespace kivo::cli {

class StopSignals;

// Render quantum of the offline replay: the mixer renders this many frames between two looks
// at the event list, so a sound asked for at time t starts at the first quantum boundary at or
// after t, less than 128 / 48000 s (2.67 ms) later.
inline constexpr std::size_t kRenderQuantumFrames = 128;
// The virtual clock reads this at trace time 0, as a live monotonic clock reads thousands of
// seconds after boot (fields where 0.0 means "never" then behave as they do live).
inline constexpr double kReplayClockOrigin = 1000.0;
// Seed of every random stream of an offline replay, so renders are byte-identical.
inline constexpr std::uint64_t kReplaySeed = 0x4b49564f5245504cULL;

struct ReplayOptions {
    std::filesystem::path resourceDir;
    std::optional<std::filesystem::path> settingsFile; // the user settings format; else defaults
    std::optional<std::filesystem::path> pulsesFile;
    // Live playback only: called once the sound device is open, just before the first event.
    std::function<void()> onPlaying;
    // SIGINT, SIGTERM and SIGHUP end the replay early when set (a live playback as at its end,
    // a render without leaving any file behind).
    StopSignals* stopSignals = nullptr;
};

// How long a render may run by default, in seconds of trace: an hour of mix is 660 MiB.
inline constexpr double kDefaultMaxRenderSeconds = 3600.0;

// Runs the trace through the pipeline on a virtual clock and writes the mix to `wavFile`
// (48 kHz mono 32-bit float; RF64 when a WAV could not hold it). Every output is written beside
// its file and renamed over it only when complete, so a failure, a full disk or a stop signal
// leaves the old files exactly as they were. Stops at the first failed write. Returns an exit
// status; failures are one line on `err`.
int renderTrace(const std::vector<TraceEvent>& events, const std::filesystem::path& wavFile,
                const ReplayOptions& options, std::ostream& err);

// What a real-time replay came to.
enum class LivePlayback { played, noDevice, failed };

// Plays the trace in real time through the sound device; a stop signal ends it as its end does
// (the pulses heard so far are written). With `noDevice` nothing was played
// and nothing was written to `err` beyond the log lines; the caller decides what to say.
LivePlayback playTrace(const std::vector<TraceEvent>& events, const ReplayOptions& options,
                       std::ostream& err);

// Loads a settings file into `snapshot`-ready values; false with a one-line reason on `err`.
bool checkSettingsFile(const std::filesystem::path& file, std::ostream& err);

} // namespace kivo::cli
