#include "core/ports/LogSink.h"

#include <array>
#include <cassert>
#include <string>

namespace kivo {

void LogSink::write(std::string_view message) {
    // A message that brings its own prefix would print it twice (debug builds stop here, so
    // the sanitizer suites catch a caller that still spells it).
    assert(!message.starts_with(kPrefix));
    const std::size_t size = kPrefix.size() + message.size();
    if (size <= kInlineLineBytes) {
        std::array<char, kInlineLineBytes> line;
        kPrefix.copy(line.data(), kPrefix.size());
        message.copy(line.data() + kPrefix.size(), message.size());
        writeLine({line.data(), size});
        return;
    }
    std::string line;
    line.reserve(size);
    line.append(kPrefix).append(message);
    writeLine(line);
}

} // namespace kivo
