#include "kivo/cli/TraceFile.h"

#include "core/trace/TraceReader.h"
#include "kivo/cli/Command.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <ostream>
#include <system_error>

namespace kivo::cli {

std::optional<std::vector<TraceEvent>> loadTraceFile(const std::filesystem::path& path,
                                                     std::ostream& err, int& exitStatus) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        err << "kivo: cannot read trace " << path.string() << ": it is a directory\n";
        exitStatus = kExitFailure;
        return std::nullopt;
    }
    std::ifstream in(path);
    if (!in) {
        err << "kivo: cannot read trace " << path.string() << ": " << std::strerror(errno) << "\n";
        exitStatus = kExitFailure;
        return std::nullopt;
    }
    auto trace = readTrace(in);
    if (!trace && in.bad()) {
        err << "kivo: cannot read trace " << path.string() << ": " << trace.error() << "\n";
        exitStatus = kExitFailure;
        return std::nullopt;
    }
    if (!trace) {
        err << "kivo: " << path.string() << ":" << trace.error() << "\n";
        exitStatus = kExitBadInput;
        return std::nullopt;
    }
    exitStatus = kExitOk;
    return std::move(trace->events);
}

} // namespace kivo::cli
