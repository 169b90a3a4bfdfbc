// Preloaded into the audio probe by lifetimes-test.sh: whoever writes a libpulse mainloop's
// wake-up byte ('W', one byte, to the loop's own pipe) loses the CPU for 2 ms right after, as a
// thread preempted at that point on a loaded two-core machine does. The woken mainloop thread
// then runs everything it was woken for before the writer's next call, so a call made from
// outside that thread without the mainloop lock, and racing it, fails every time instead of
// once in thousands of runs.
#include <dlfcn.h>
#include <unistd.h>

#include <cstddef>

extern "C" ssize_t write(int fd, const void* buf, std::size_t n) {
    using Write = ssize_t (*)(int, const void*, std::size_t);
    static const auto real = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
    const ssize_t written = real(fd, buf, n);
    if (n == 1 && *static_cast<const char*>(buf) == 'W') {
        usleep(2000);
    }
    return written;
}
