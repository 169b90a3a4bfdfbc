// The capture watcher on its own, on a GLib main loop as the tray runs it: prints "recording"
// or "not recording" at each change of its answer and the log's lines on stderr, until killed.
// With DEVICE, the probe itself records it (a pulse client, on PipeWire through its pulse
// server) from the start and prints "own recording" once it does: a stream of the watcher's
// own process, which must never count. Driven by capture_test.sh.
// Usage: kivo_capture_probe pulse|pipewire [DEVICE]
#include "platform/linux/capture/CaptureWatcher.h"

#include <glib-unix.h>
#include <glib.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <atomic>
#include <cstring>
#include <iostream>
#include <thread>

namespace {

class ErrLog final : public kivo::LogSink {
    void writeLine(std::string_view line) override { std::cerr << line << std::endl; }
};

// Records `device` until `stop` or the server goes away; says so once the stream exists.
void recordOwn(const char* device, const std::atomic<bool>& stop) {
    const pa_sample_spec spec{PA_SAMPLE_S16LE, 48000, 1};
    int error = 0;
    pa_simple* stream = pa_simple_new(nullptr, "kivo_capture_probe", PA_STREAM_RECORD, device,
                                      "own recording", &spec, nullptr, nullptr, &error);
    if (stream == nullptr) {
        std::cerr << "own recording failed: " << pa_strerror(error) << std::endl;
        return;
    }
    std::cout << "own recording" << std::endl;
    char buffer[960];
    while (!stop.load() && pa_simple_read(stream, buffer, sizeof buffer, &error) == 0) {
    }
    pa_simple_free(stream);
}

gboolean quit(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 ||
        (std::strcmp(argv[1], "pulse") != 0 && std::strcmp(argv[1], "pipewire") != 0)) {
        std::cerr << "usage: kivo_capture_probe pulse|pipewire [DEVICE]\n";
        return 2;
    }
    ErrLog log;
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_unix_signal_add(SIGTERM, quit, loop);
    auto watcher = kivo::startCaptureWatcher(
        std::strcmp(argv[1], "pipewire") == 0 ? kivo::CaptureServer::pipewire
                                              : kivo::CaptureServer::pulse,
        [](bool recording) {
            std::cout << (recording ? "recording" : "not recording") << std::endl;
        },
        log);
    if (!watcher) {
        return 1;
    }
    std::cout << "following " << watcher->server() << std::endl;
    std::atomic<bool> stop{false};
    std::thread own;
    if (argc == 3) {
        own = std::thread(recordOwn, argv[2], std::cref(stop));
    }
    g_main_loop_run(loop);
    stop = true;
    if (own.joinable()) {
        own.join();
    }
    watcher.reset();
    g_main_loop_unref(loop);
    return 0;
}
