#include "platform/linux/audio/QueueWriter.h"

#include <algorithm>

namespace kivo {

QueueWriter::QueueWriter(AudioRenderSource& source, std::size_t historyFrames) : source_(source) {
    source_.keepHistory(historyFrames);
}

void QueueWriter::append(QueueSink& sink, std::size_t frames) {
    write(sink, frames, 0, Mode::holding);
}

void QueueWriter::render(QueueSink& sink, std::size_t frames) {
    write(sink, frames, 0, Mode::takingChanges);
}

std::size_t QueueWriter::rewrite(QueueSink& sink, std::size_t overwritable, std::size_t more) {
    const std::size_t back = source_.rewind(overwritable);
    write(sink, back + more, back, Mode::takingChanges);
    return back;
}

void QueueWriter::write(QueueSink& sink, std::size_t frames, std::size_t back, Mode mode) {
    while (frames > 0) {
        std::size_t n = frames;
        float* data = sink.beginWrite(n);
        if (data == nullptr || n == 0) {
            return;
        }
        n = std::min(n, frames);
        if (mode == Mode::takingChanges) {
            source_.render(data, n); // takes the changes up at its first frame, then as usual
            mode = Mode::holding;    // later changes get their own rewrite
        } else {
            source_.renderHolding(data, n);
        }
        sink.commitWrite(n, back);
        back = 0; // the next piece goes on right behind this one
        frames -= n;
    }
}

} // namespace kivo
