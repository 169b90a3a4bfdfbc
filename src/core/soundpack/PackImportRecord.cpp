#include "core/soundpack/PackImportRecord.h"

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace kivo {

namespace {

constexpr int kVersion = 1;
constexpr std::size_t kMaxRecordBytes = 64 * 1024;
// Warnings kept: a pack has at most pack_limits::kMaxFiles problems, one per file, but the
// window shows only the first few.
constexpr std::size_t kMaxWarnings = 64;

} // namespace

Result<void> writePackImportRecord(const std::filesystem::path& folder,
                                   const PackImportRecord& record) {
    nlohmann::ordered_json json;
    json["version"] = kVersion;
    if (record.level.pressLoudness) {
        json["pressLoudness"] = std::round(*record.level.pressLoudness * 100.0) / 100.0;
    }
    json["gainDb"] = std::round(record.level.gainDb * 100.0) / 100.0;
    json["clippedFiles"] = record.level.clippedFiles;
    json["problems"] = std::max(record.problems, record.warnings.size());
    auto& warnings = json["warnings"] = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < record.warnings.size() && i < kMaxWarnings; ++i) {
        warnings.push_back(record.warnings[i]);
    }
    std::string text;
    try {
        // A warning quotes names from the pack, which may hold bytes that are no UTF-8.
        text = json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    } catch (const nlohmann::json::exception& error) {
        return fail(std::string(kImportRecordName) + ": " + error.what());
    }
    std::ofstream out(folder / kImportRecordName, std::ios::binary | std::ios::trunc);
    if (!(out << text) || !out.flush()) {
        return fail(std::string(kImportRecordName) + ": cannot be written");
    }
    return {};
}

std::optional<PackImportRecord> readPackImportRecord(const std::filesystem::path& folder) {
    const std::filesystem::path path = folder / kImportRecordName;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat info {};
    std::string text;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<std::size_t>(info.st_size) <= kMaxRecordBytes) {
        text.resize(static_cast<std::size_t>(info.st_size));
        if (::read(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            text.clear();
        }
    }
    ::close(fd);
    try {
        const auto json = nlohmann::json::parse(text);
        if (!json.is_object() || json.value("version", 0) != kVersion) {
            return std::nullopt;
        }
        PackImportRecord record;
        if (json.contains("pressLoudness")) {
            record.level.pressLoudness = json.at("pressLoudness").get<double>();
        }
        record.level.gainDb = json.at("gainDb").get<double>();
        record.level.clippedFiles = json.at("clippedFiles").get<std::size_t>();
        record.problems = json.at("problems").get<std::size_t>();
        for (const auto& warning : json.at("warnings")) {
            if (record.warnings.size() < kMaxWarnings) {
                record.warnings.push_back(warning.get<std::string>());
            }
        }
        // A hand-edited gain stays within what an import can give.
        if (!std::isfinite(record.level.gainDb)) {
            return std::nullopt;
        }
        record.level.gainDb =
            std::clamp(record.level.gainDb, pack_level::kMaxCutDb, pack_level::kMaxBoostDb);
        return record;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

} // namespace kivo
