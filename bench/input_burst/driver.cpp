// Heavy input for bench/input-burst-memory.sh: for SECONDS, through XTest on $DISPLAY, turn
// after turn: a key press and release (letters a ... l), a scroll notch (buttons 4 and 5 in
// turn), a left click every 4th turn and a 30-step left drag every 100th turn, SPACING_MS
// apart (0: as fast as the server takes them). Each request waits for the server, so a turn is
// never queued up ahead of the display. Prints what it sent.
// Usage: kivo_input_burst_driver SECONDS SPACING_MS
#include "integration/x11/XTestInjector.h"

#include <linux/input-event-codes.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kivo_input_burst_driver SECONDS SPACING_MS\n");
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    const auto spacing = std::chrono::microseconds(static_cast<long>(std::atof(argv[2]) * 1000));
    const char* display = std::getenv("DISPLAY");
    kivo::test::XTestInjector x(display != nullptr ? display : "");
    if (!x.connected()) {
        std::fprintf(stderr, "kivo_input_burst_driver: cannot open the display\n");
        return 1;
    }
    const unsigned letters[] = {KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F,
                                KEY_G, KEY_H, KEY_I, KEY_J, KEY_K, KEY_L};
    long keys = 0;
    long notches = 0;
    long clicks = 0;
    long drags = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (long turn = 0; std::chrono::steady_clock::now() < end; ++turn) {
        const unsigned key = letters[turn % 12];
        x.key(key, true);
        x.key(key, false);
        ++keys;
        x.click(turn % 2 == 0 ? 4 : 5);
        ++notches;
        if (turn % 4 == 0) {
            x.click(1);
            ++clicks;
        }
        if (turn % 100 == 99) {
            x.button(1, true);
            for (int step = 0; step < 30; ++step) {
                x.move(step % 2 == 0 ? 3 : -3, 1);
            }
            x.button(1, false);
            ++drags;
        }
        if (spacing.count() > 0) {
            std::this_thread::sleep_for(spacing);
        }
    }
    std::printf("sent %ld keys, %ld scroll notches, %ld clicks, %ld drags\n", keys, notches, clicks,
                drags);
    return 0;
}
