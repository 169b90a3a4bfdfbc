// Feeds arbitrary bytes as the user's settings file, read the way the application reads it at
// launch: the store over the file (QSettings' INI parser, the value parsers, the check for a
// file that is no settings text) and every setting loaded from it. A crash, a sanitizer report,
// or a loaded value its setting cannot carry is a finding.
#include "core/pipeline/TimedTaskQueue.h"
#include "core/ports/Clock.h"
#include "core/settings/AppSettings.h"
#include "core/settings/SettingLimits.h"
#include "platform/linux/settings/QSettingsKeyValueStore.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

class DiscardingLog final : public kivo::LogSink {
public:
    void writeLine(std::string_view) override {}
};

class StillClock final : public kivo::Clock {
public:
    double now() const override { return 1000.0; }
};

struct Fixture {
    Fixture() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kivo-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        dir = pattern;
        file = dir / "Kivo.conf";
    }
    ~Fixture() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::filesystem::path dir;
    std::filesystem::path file;
    DiscardingLog log;
    StillClock clock;
};

// A load takes from the file a finite volume (outside 0 … 1 too: the player clamps it where it
// plays, never a NaN or an infinity), a text of bounded length without control characters and
// only rules the setting takes.
void check(double value) {
    if (!std::isfinite(value)) {
        std::abort();
    }
}
void check(const std::string& text) {
    if (text.size() > kivo::setting_limits::kMaxTextBytes) {
        std::abort();
    }
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20) {
            std::abort();
        }
    }
}
// Rules of applications: each one a rule the window and the bus would take, no application
// twice, no more than the setting holds.
void check(const kivo::AppQuietRules& rules) {
    if (rules.size() > kivo::kMaxAppQuietRules) {
        std::abort();
    }
    for (const auto& rule : rules) {
        check(rule.desktopId);
        if (!kivo::isDesktopFileId(rule.desktopId) ||
            kivo::ruleFor(rules, rule.desktopId) != &rule) {
            std::abort();
        }
    }
}
template <typename T> void check(const T& /*value*/) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fixture fixture;
    {
        std::ofstream out(fixture.file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    kivo::QSettingsKeyValueStore store(QString::fromStdString(fixture.file.string()));
    kivo::TimedTaskQueue queue(fixture.clock);
    kivo::SettingsSnapshot snapshot;
    const kivo::AppSettings settings(store, queue, snapshot, fixture.log);
#define KIVO_FUZZ_CHECK_SETTING(property, key, storage, type, fallback, field, scope, reset)       \
    check(settings.property());
    KIVO_SETTINGS_TABLE(KIVO_FUZZ_CHECK_SETTING)
#undef KIVO_FUZZ_CHECK_SETTING
    return 0;
}
