#include "core/input/TraceRecorder.h"

#include "core/model/KeyCodes.h"
#include "core/trace/TraceEvent.h"
#include "core/trace/TraceWriter.h"

namespace kivo {

KeyCode soundKindKeyCode(KeyCode code) {
    switch (keySoundKind(code)) {
    case KeySoundKind::space:
        return key::space;
    case KeySoundKind::enter:
        return key::enter;
    case KeySoundKind::back:
        return key::backspace;
    case KeySoundKind::key:
        return key::a;
    }
    return key::a;
}

TraceRecorder::TraceRecorder(std::ostream& out, const Clock& clock, bool includeKeys)
    : out_(out), clock_(clock), includeKeys_(includeKeys), start_(clock.now()) {
    writeLine(formatTraceVersionLine(), false);
}

void TraceRecorder::record(const ScrollEvent& event) {
    TraceEvent line;
    line.kind = TraceEvent::Kind::scroll;
    line.scroll = event;
    line.scroll.timestamp = 0.0; // the replay stamps its own time
    std::lock_guard guard(lock_);
    line.t = clock_.now() - start_;
    writeLine(formatTraceLine(line));
}

void TraceRecorder::record(const InteractionEvent& event) {
    TraceEvent line;
    line.kind = traceKindOf(event.kind);
    line.interaction = event;
    const bool key = event.kind == InteractionEvent::Kind::keyDown ||
                     event.kind == InteractionEvent::Kind::keyUp;
    if (key && !includeKeys_) {
        line.interaction.keyCode = soundKindKeyCode(event.keyCode);
    }
    std::lock_guard guard(lock_);
    line.t = clock_.now() - start_;
    writeLine(formatTraceLine(line));
}

void TraceRecorder::record(const ContactFrame& frame) {
    TraceEvent line;
    line.kind = TraceEvent::Kind::touch;
    line.touch.count = frame.contactCount;
    if (frame.hasContact) {
        line.touch.x = frame.x;
        line.touch.y = frame.y;
    }
    std::lock_guard guard(lock_);
    if (frame.contactCount == 0 && lastTouchCount_ == 0) {
        return; // the pad stays empty: nothing to tell
    }
    lastTouchCount_ = frame.contactCount;
    line.t = clock_.now() - start_;
    writeLine(formatTraceLine(line));
}

void TraceRecorder::writeLine(const std::string& line, bool isEvent) {
    if (failed_) {
        return;
    }
    out_ << line << '\n';
    out_.flush(); // a recording cut short by a signal or a crash keeps every line so far
    if (!out_) {
        failed_ = true;
        return;
    }
    if (isEvent) {
        ++lines_;
    }
}

std::uint64_t TraceRecorder::lineCount() const {
    std::lock_guard guard(lock_);
    return lines_;
}

bool TraceRecorder::good() const {
    std::lock_guard guard(lock_);
    return !failed_;
}

} // namespace kivo
