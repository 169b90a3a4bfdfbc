#pragma once

namespace kivo {

// Monotonic time in seconds since an arbitrary origin far in the past (a live clock reads
// thousands of seconds after boot), as a 64-bit float. Every timestamp, interval and rate
// limit in Kivo is measured with it. Callable from any thread.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
};

} // namespace kivo
