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
    auto result = readTrace(in);
    if (result.error.has_value() && result.error->cause == TraceError::Cause::unreadable) {
        err << "kivo: cannot read trace " << path.string() << ": read error at line "
            << result.error->line << "\n";
        exitStatus = kExitFailure;
        return std::nullopt;
    }
    if (result.error.has_value()) {
        err << "kivo: " << path.string() << ":" << result.error->line << ": "
            << result.error->reason << "\n";
        exitStatus = kExitBadInput;
        return std::nullopt;
    }
    exitStatus = kExitOk;
    return std::move(result.events);
}

} // namespace kivo::cli
