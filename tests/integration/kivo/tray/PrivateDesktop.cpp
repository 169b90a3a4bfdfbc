#include "PrivateDesktop.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace kivo::test {

namespace {

constexpr int kRate = 48000;
constexpr int kBytesPerFrame = 2; // mono s16le

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Frames [from, to) of the monitor recording open in `in` (the recorder is still appending).
std::vector<std::int16_t> readFrames(std::ifstream& in, std::int64_t from, std::int64_t to) {
    std::vector<std::int16_t> frames(static_cast<std::size_t>(to - from));
    in.clear();
    in.seekg(from * kBytesPerFrame);
    in.read(reinterpret_cast<char*>(frames.data()),
            static_cast<std::streamsize>(frames.size() * kBytesPerFrame));
    return frames;
}

// Runs `argv` to its end (at most 10 s) and gives its exit status, -1 when it did not end.
int runToEnd(const std::vector<std::string>& argv, const std::vector<std::string>& env,
             const std::filesystem::path& output) {
    ChildProcess child(argv, env, output);
    return child.waitForExit(std::chrono::seconds(10)).value_or(-1);
}

} // namespace

PrivateDesktop::PrivateDesktop(bool withSound) {
    for (const char* sub : {"runtime", "home", "config", "pulse-state"}) {
        std::filesystem::create_directories(root() / sub);
    }
    std::filesystem::permissions(root() / "runtime", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    if (!startBus()) {
        error_ = "the session bus did not come up";
    } else if (display().empty()) {
        error_ = "Xvfb did not come up";
    } else if (withSound && !startPulse()) {
        error_ = "PulseAudio did not come up";
    }
}

PrivateDesktop::~PrivateDesktop() {
    recorder_.reset();
    pulse_.reset();
    xvfb_.stop();
    bus_.reset();
}

std::map<std::string, std::string> PrivateDesktop::sessionEnvironment() const {
    return {
        {"DBUS_SESSION_BUS_ADDRESS", busAddress()},
        {"DISPLAY", display()},
        {"WAYLAND_DISPLAY", ""},
        {"QT_QPA_PLATFORM", "xcb"},
        {"XDG_SESSION_TYPE", "x11"},
        {"XDG_CURRENT_DESKTOP", ""},
        {"XDG_RUNTIME_DIR", (root() / "runtime").string()},
        {"XDG_CONFIG_HOME", configHome().string()},
        {"HOME", (root() / "home").string()},
        {"PULSE_SERVER", "unix:" + (root() / "runtime" / "native").string()},
        {"PULSE_RUNTIME_PATH", (root() / "runtime" / "pulse").string()},
        {"PULSE_STATE_PATH", (root() / "pulse-state").string()},
        {"PULSE_COOKIE", ""},
        {"SDL_AUDIODRIVER", ""},
        {"PIPEWIRE_REMOTE", ""},
    };
}

bool PrivateDesktop::startBus() {
    // What the bus starts on demand (the accessibility bus's launcher, activated when Kivo asks
    // org.a11y.Bus for it) lives in this desktop too, not in the machine's home directory.
    bus_ = std::make_unique<PrivateBus>(
        root() / "dbus.log", environmentWith({{"HOME", (root() / "home").string()},
                                              {"XDG_RUNTIME_DIR", (root() / "runtime").string()},
                                              {"DISPLAY", display()},
                                              {"WAYLAND_DISPLAY", ""},
                                              {"DBUS_SESSION_BUS_ADDRESS", ""}}));
    return bus_->running();
}

bool PrivateDesktop::startPulse() {
    const auto script = root() / "server.pa";
    std::ofstream(script) << "load-module module-native-protocol-unix socket="
                          << (root() / "runtime" / "native").string() << " auth-anonymous=1\n"
                          << "load-module module-null-sink sink_name=kivo_null rate=48000 "
                             "channels=2\n"
                          << "set-default-sink kivo_null\n";
    const auto env = environmentWith(sessionEnvironment());
    // --system=false keeps it a per-user server even as root, which only earns a warning.
    pulse_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"pulseaudio", "-n", "-F", script.string(), "--daemonize=no",
                                 "--exit-idle-time=-1", "--system=false", "--use-pid-file=no",
                                 "--log-target=stderr", "--log-level=notice"},
        env, root() / "pulse.log");
    for (int i = 0; i < 200 && pulse_->running(); ++i) {
        if (runToEnd({"pactl", "info"}, env, root() / "pactl.log") == 0) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

bool PrivateDesktop::startRecording() {
    recorder_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"parec", "--device=kivo_null.monitor", "--format=s16le",
                                 "--channels=1", "--rate=48000", "--raw", "--latency-msec=10"},
        environmentWith(sessionEnvironment()), root() / "monitor.raw", root() / "parec.log");
    // Running once 50 ms of audio have arrived.
    for (int i = 0; i < 500 && recorder_->running(); ++i) {
        if (recordedFrames() >= kRate / 20) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::int64_t PrivateDesktop::recordedFrames() const {
    std::error_code ignored;
    const auto size = std::filesystem::file_size(root() / "monitor.raw", ignored);
    return ignored ? 0 : static_cast<std::int64_t>(size) / kBytesPerFrame;
}

double PrivateDesktop::peakAfter(std::int64_t mark, double threshold,
                                 std::chrono::milliseconds window) const {
    const std::int64_t end = mark + window.count() * kRate / 1000;
    const auto deadline = std::chrono::steady_clock::now() + window + std::chrono::seconds(5);
    double peak = 0.0;
    std::int64_t readUpTo = mark;
    std::ifstream in(root() / "monitor.raw", std::ios::binary);
    for (;;) {
        const std::int64_t available = std::min(recordedFrames(), end);
        if (available > readUpTo) {
            const std::vector<std::int16_t> frames = readFrames(in, readUpTo, available);
            for (std::int16_t sample : frames) {
                peak = std::max(peak, std::abs(static_cast<double>(sample)) / 32768.0);
            }
            readUpTo = available;
        }
        if (peak >= threshold || readUpTo >= end || std::chrono::steady_clock::now() > deadline) {
            return peak;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool PrivateDesktop::waitForSilence(double threshold, std::chrono::milliseconds quiet) const {
    const std::int64_t span = quiet.count() * kRate / 1000;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::int64_t quietSince = recordedFrames();
    std::int64_t readUpTo = quietSince;
    std::ifstream in(root() / "monitor.raw", std::ios::binary);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::int64_t available = recordedFrames();
        if (available > readUpTo) {
            const std::vector<std::int16_t> frames = readFrames(in, readUpTo, available);
            for (std::size_t i = 0; i < frames.size(); ++i) {
                if (std::abs(static_cast<double>(frames[i])) / 32768.0 >= threshold) {
                    quietSince = readUpTo + static_cast<std::int64_t>(i) + 1;
                }
            }
            readUpTo = available;
        }
        if (readUpTo - quietSince >= span) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::string PrivateDesktop::logs() const {
    std::string text;
    for (const char* name : {"dbus.log", "pulse.log", "parec.log"}) {
        text += std::string("--- ") + name + "\n" + readAll(root() / name);
    }
    return text;
}

} // namespace kivo::test
