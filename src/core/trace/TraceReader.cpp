#include "core/trace/TraceReader.h"

#include "core/model/KeyCodes.h"
#include "core/trace/Version1KeyCodes.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace kivo {

namespace {

using Json = nlohmann::json;

// A refused line: thrown inside this file only, caught by parseTraceLine.
struct Refusal {
    std::string reason;
};

std::string quote(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

const Json& field(const Json& object, std::string_view name) {
    const auto it = object.find(name);
    if (it == object.end()) {
        throw Refusal{"missing field " + quote(name)};
    }
    return *it;
}

double number(const Json& object, std::string_view name) {
    const Json& value = field(object, name);
    if (!value.is_number()) {
        throw Refusal{"field " + quote(name) + " must be a number"};
    }
    const auto result = value.get<double>();
    if (!std::isfinite(result)) {
        throw Refusal{"field " + quote(name) + " is not a finite number"};
    }
    return result;
}

// A touch position is held as a float: a number past its range would become infinite, an
// event that no trace line can spell again, so it is refused like any other unusable number.
float position(const Json& object, std::string_view name) {
    const double value = number(object, name);
    if (std::abs(value) > static_cast<double>(std::numeric_limits<float>::max())) {
        throw Refusal{"field " + quote(name) + " is out of range"};
    }
    return static_cast<float>(value);
}

std::int64_t integer(const Json& object, std::string_view name) {
    const Json& value = field(object, name);
    if (!value.is_number_integer()) {
        throw Refusal{"field " + quote(name) + " must be an integer"};
    }
    if (value.is_number_unsigned() &&
        value.get<std::uint64_t>() >
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        throw Refusal{"field " + quote(name) + " is out of range"};
    }
    return value.get<std::int64_t>();
}

bool boolean(const Json& object, std::string_view name) {
    const Json& value = field(object, name);
    if (!value.is_boolean()) {
        throw Refusal{"field " + quote(name) + " must be true or false"};
    }
    return value.get<bool>();
}

TraceEvent::Kind kindOf(const Json& object) {
    const Json& value = field(object, "kind");
    if (!value.is_string()) {
        throw Refusal{"field \"kind\" must be a string"};
    }
    const auto& name = value.get_ref<const std::string&>();
    if (const auto kind = traceKindNamed(name)) {
        return *kind;
    }
    throw Refusal{"unknown kind " + quote(name)};
}

// True when the text holds a bare NaN or Infinity outside any string: JSON has no such
// numbers, but hand-edited or foreign traces may carry them, and they deserve a clear reason.
bool hasNonFiniteLiteral(std::string_view text) {
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
            continue;
        }
        if (std::isalpha(static_cast<unsigned char>(c)) != 0) {
            std::size_t end = i;
            while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end])) != 0) {
                ++end;
            }
            const std::string_view word = text.substr(i, end - i);
            if (word == "NaN" || word == "nan" || word == "Infinity" || word == "inf") {
                return true;
            }
            i = end - 1;
        }
    }
    return false;
}

Json parseJson(std::string_view line) {
    try {
        return Json::parse(line);
    } catch (const Json::out_of_range&) {
        throw Refusal{"non-finite number (too large for a 64-bit float)"};
    } catch (const Json::parse_error& error) {
        if (hasNonFiniteLiteral(line)) {
            throw Refusal{"non-finite number (NaN or Infinity)"};
        }
        throw Refusal{"not JSON (syntax error at column " + std::to_string(error.byte) + ")"};
    } catch (const Json::exception&) {
        throw Refusal{"not JSON"};
    }
}

bool isVersionLine(const Json& object) {
    return object.is_object() && object.contains("version");
}

TraceVersion versionFrom(const Json& object) {
    const std::int64_t version = integer(object, "version");
    if (version != static_cast<std::int64_t>(TraceVersion::v1) &&
        version != static_cast<std::int64_t>(TraceVersion::v2)) {
        throw Refusal{"unknown trace version " + std::to_string(version) +
                      " (this Kivo reads versions 1 and 2)"};
    }
    return static_cast<TraceVersion>(version);
}

KeyCode keyCodeFrom(const Json& object, TraceVersion version) {
    const std::int64_t code = integer(object, "keyCode");
    if (version == TraceVersion::v1) {
        return keyCodeFromVersion1(code);
    }
    if (code < 0 || code > key::max) {
        throw Refusal{"field \"keyCode\" must be an evdev key code from 0 to " +
                      std::to_string(key::max)};
    }
    return static_cast<KeyCode>(code);
}

TraceEvent eventFrom(const Json& object, TraceVersion version) {
    if (!object.is_object()) {
        throw Refusal{"not a JSON object"};
    }
    if (isVersionLine(object)) {
        throw Refusal{"the version line must be the trace's first line"};
    }
    TraceEvent event;
    event.t = number(object, "t");
    if (event.t < 0.0) {
        throw Refusal{"field \"t\" must not be negative"};
    }
    event.kind = kindOf(object);
    switch (event.kind) {
    case TraceEvent::Kind::scroll:
        event.scroll.lineDelta = number(object, "lineDelta");
        event.scroll.pixelDelta = number(object, "pixelDelta");
        event.scroll.isContinuous = boolean(object, "continuous");
        event.scroll.phase = integer(object, "phase");
        event.scroll.momentumPhase = integer(object, "momentumPhase");
        break;
    case TraceEvent::Kind::keyDown:
        event.interaction =
            InteractionEvent::keyDown(keyCodeFrom(object, version), boolean(object, "repeat"));
        break;
    case TraceEvent::Kind::keyUp:
        event.interaction = InteractionEvent::keyUp(keyCodeFrom(object, version));
        break;
    case TraceEvent::Kind::specialKeyDown:
        event.interaction = InteractionEvent::specialKeyDown();
        break;
    case TraceEvent::Kind::leftMouseDown:
        event.interaction = InteractionEvent::leftMouseDown(integer(object, "clickState"));
        break;
    case TraceEvent::Kind::mouseDragged:
        event.interaction =
            InteractionEvent::mouseDragged(number(object, "dx"), number(object, "dy"));
        break;
    case TraceEvent::Kind::leftMouseUp:
        event.interaction = InteractionEvent::leftMouseUp();
        break;
    case TraceEvent::Kind::rightMouseDown:
        event.interaction = InteractionEvent::rightMouseDown();
        break;
    case TraceEvent::Kind::otherMouseDown:
        event.interaction = InteractionEvent::otherMouseDown();
        break;
    case TraceEvent::Kind::touch: {
        const std::int64_t count = integer(object, "count");
        if (count < 0 || count > 64) {
            throw Refusal{"field \"count\" must be between 0 and 64"};
        }
        event.touch.count = static_cast<int>(count);
        // A frame without contacts has no first contact, so its position may be left out.
        if (count > 0 || object.contains("x") || object.contains("y")) {
            event.touch.x = position(object, "x");
            event.touch.y = position(object, "y");
        }
        break;
    }
    }
    return event;
}

bool isBlank(std::string_view line) {
    for (const char c : line) {
        if (std::isspace(static_cast<unsigned char>(c)) == 0) {
            return false;
        }
    }
    return true;
}

enum class LineRead { line, end, tooLong };

// Reads up to the next newline (dropped) into `line`, but never more than kMaxTraceLineBytes:
// a longer line is refused without reading the rest of it, so a stream without newlines cannot
// grow the buffer. A read error sets the stream's badbit, as std::getline would.
LineRead readLine(std::istream& in, std::string& line) {
    line.clear();
    std::streambuf* buffer = in.rdbuf();
    if (buffer == nullptr) {
        in.setstate(std::ios::badbit);
        return LineRead::end;
    }
    try {
        for (;;) {
            const auto c = buffer->sbumpc();
            if (c == std::char_traits<char>::eof()) {
                in.setstate(std::ios::eofbit);
                return line.empty() ? LineRead::end : LineRead::line;
            }
            if (c == '\n') {
                return LineRead::line;
            }
            if (line.size() == kMaxTraceLineBytes) {
                return LineRead::tooLong;
            }
            line.push_back(static_cast<char>(c));
        }
    } catch (...) {
        in.setstate(std::ios::badbit); // the file buffer reports a failed read() by throwing
        return LineRead::end;
    }
}

// Shortest text that reads back as the same double: 0.1 stays "0.1".
std::string formatTime(double t) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, t).ptr;
    return std::string(text, end);
}

} // namespace

Result<TraceEvent> parseTraceLine(std::string_view line, TraceVersion version) {
    try {
        return eventFrom(parseJson(line), version);
    } catch (const Refusal& refusal) {
        return fail(refusal.reason);
    }
}

Result<Trace> readTrace(std::istream& in) {
    Trace result;
    std::string line;
    std::size_t lineNumber = 0;
    double previousTime = 0.0;
    bool opened = false; // a version line or an event came
    auto refuse = [&](const std::string& reason) {
        return fail(std::to_string(lineNumber) + ": " + reason);
    };
    for (;;) {
        const LineRead read = readLine(in, line);
        if (read == LineRead::end) {
            break;
        }
        ++lineNumber;
        if (read == LineRead::tooLong) {
            return refuse("line longer than " + std::to_string(kMaxTraceLineBytes) +
                          " bytes (no trace line comes near that)");
        }
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (isBlank(line)) {
            continue;
        }
        TraceEvent event;
        try {
            const Json json = parseJson(line);
            if (!opened && isVersionLine(json)) {
                result.version = versionFrom(json);
                opened = true;
                continue;
            }
            event = eventFrom(json, result.version);
        } catch (const Refusal& refusal) {
            return refuse(refusal.reason);
        }
        opened = true;
        if (!result.events.empty() && event.t < previousTime) {
            return refuse("time goes backwards (t " + formatTime(event.t) + " after " +
                          formatTime(previousTime) + ")");
        }
        previousTime = event.t;
        result.events.push_back(event);
    }
    if (in.bad()) {
        return fail("read error at line " + std::to_string(lineNumber + 1));
    }
    return result;
}

} // namespace kivo
