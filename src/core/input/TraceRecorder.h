#pragma once

#include "core/model/InteractionEvent.h"
#include "core/model/ScrollEvent.h"
#include "core/ports/Clock.h"
#include "core/ports/ContactFrameSource.h"

#include <cstdint>
#include <mutex>
#include <ostream>

namespace kivo {

// Writes live input as trace lines (one JSON object per line, `t` in seconds since the recorder
// was created, never decreasing). By default a key press keeps only its sound kind (49 space,
// 36 enter, 51 back, 0 any other key), so a trace never becomes a key log; `includeKeys` keeps
// the real codes. Touch frames are written while fingers rest on the pad, plus the frame in
// which the last one lifts.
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

    // Lines written so far.
    std::uint64_t lineCount() const;
    // False once a write failed (disk full, closed pipe); later records are dropped.
    bool good() const;

private:
    void writeLine(const std::string& line);

    std::ostream& out_;
    const Clock& clock_;
    const bool includeKeys_;
    const double start_;
    mutable std::mutex lock_;
    std::uint64_t lines_ = 0;
    int lastTouchCount_ = 0;
    bool failed_ = false;
};

// The key code that keeps only what the typing sounds tell apart: 49 space, 36 enter (keypad
// Enter included), 51 back, 0 for every other key.
std::int64_t soundKindKeyCode(std::int64_t macKeyCode);

} // namespace kivo
