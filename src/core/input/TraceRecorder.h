#pragma once

#include "core/model/InteractionEvent.h"
#include "core/model/ScrollEvent.h"
#include "core/ports/Clock.h"
#include "core/ports/ContactFrameSource.h"

#include <cstdint>
#include <mutex>
#include <ostream>

namespace kivo {

// Writes live input as a trace of the current version: the version line, then one JSON object
// per event line, `t` in seconds since the recorder was created, never decreasing. By default a
// key press or release keeps only its sound kind (soundKindKeyCode), so a trace never becomes a
// key log;
// `includeKeys` keeps the real evdev codes. Touch frames are written while fingers rest on the pad,
// plus the frame in which the last one lifts.
//
// Threads: the record calls from any thread (the input thread and the touchpad reader write
// concurrently); each line is written whole under the recorder's lock, with its time read
// under the same lock so times stay in order.
class TraceRecorder {
public:
    TraceRecorder(std::ostream& out, const Clock& clock, bool includeKeys);

    void record(const ScrollEvent& event);
    void record(const InteractionEvent& event);
    void record(const ContactFrame& frame);

    // Event lines written so far (the version line not counted).
    std::uint64_t lineCount() const;
    // False once a write failed (disk full, closed pipe); later records are dropped.
    bool good() const;

private:
    void writeLine(const std::string& line, bool isEvent = true);

    std::ostream& out_;
    const Clock& clock_;
    const bool includeKeys_;
    const double start_;
    mutable std::mutex lock_;
    std::uint64_t lines_ = 0;
    int lastTouchCount_ = 0;
    bool failed_ = false;
};

// The key code that keeps only what the typing sounds tell apart: key::space, key::enter (keypad
// Enter included), key::backspace, and key::a for every other key (where a version-1 trace put
// every other key too, so both sound and sit alike).
KeyCode soundKindKeyCode(KeyCode code);

} // namespace kivo
