// The capture watcher on its own, on a GLib main loop as the tray runs it: prints "recording"
// or "not recording" at each change of its answer and the log's lines on stderr, until killed.
// Driven by capture_test.sh. Usage: kivo_capture_probe pulse|pipewire
#include "platform/linux/capture/CaptureWatcher.h"

#include <glib-unix.h>
#include <glib.h>

#include <cstring>
#include <iostream>

namespace {

class ErrLog final : public kivo::LogSink {
    void writeLine(std::string_view line) override { std::cerr << line << std::endl; }
};

gboolean quit(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 ||
        (std::strcmp(argv[1], "pulse") != 0 && std::strcmp(argv[1], "pipewire") != 0)) {
        std::cerr << "usage: kivo_capture_probe pulse|pipewire\n";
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
    g_main_loop_run(loop);
    watcher.reset();
    g_main_loop_unref(loop);
    return 0;
}
