#pragma once

// Installs Kivo's KWin script (resources/kwin/kivo-focus, installed as share/kivo/kwin/
// kivo-focus) for the user, when they ask in the settings window: the folder copied into
// $XDG_DATA_HOME/kwin/scripts/kivo-focus (a temporary folder beside it, then renamed, so KWin
// never sees half a script), turned on for later sessions in kwinrc ([Plugins]
// kivo-focusEnabled=true, through kwriteconfig5 where it is installed), and loaded into the
// running KWin over its scripting interface and run. Every path is made here from the two
// folders given; nothing from outside input reaches a path or a command line.
//
// Threads: main thread only (the bus connection's thread). It blocks on KWin's answers (a bus
// call each, KWin answers at once or Qt's call timeout ends it).

#include "core/util/Result.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kivo {

inline constexpr const char* kKWinScriptName = "kivo-focus";

struct KWinScriptInstall {
    enum class Outcome : std::uint8_t {
        running,          // installed, kept for later sessions, running now
        runningNotKept,   // installed and running now; kwinrc not changed (detail says why)
        noScript,         // Kivo's own copy of the script is missing (detail: where it looked)
        copyFailed,       // the folder could not be copied (detail: the error); nothing changed
        kwinNotAnswering, // installed, but the running KWin did not load or run it (detail)
    };
    Outcome outcome = Outcome::noScript;
    std::string detail; // one line, English (as the log and the bus error carry it)

    bool ok() const { return outcome == Outcome::running || outcome == Outcome::runningNotKept; }
};

// What the installer does outside its two folders; fakes in tests.
struct KWinScriptPorts {
    // The full path of a program on PATH; "" when there is none.
    std::function<std::string(const std::string& name)> findProgram;
    // Runs `program` with `arguments` (no shell) and waits; its exit code, nothing when it
    // could not be started or did not end normally.
    std::function<std::optional<int>(const std::string& program,
                                     const std::vector<std::string>& arguments)>
        run;
    // Loads the script whose main file is `mainFile` into the running KWin under the plugin
    // name kivo-focus (unloading an earlier load of it first) and runs it; why not otherwise.
    std::function<Result<void>(const std::string& mainFile)> loadAndRun;
};

// The real ports: PATH, QProcess, KWin on the session bus.
KWinScriptPorts systemKWinScriptPorts();

// $XDG_DATA_HOME when it is set and absolute, else ~/.local/share.
std::filesystem::path userDataHome();

// `source` is Kivo's copy of the script folder (holding metadata.json and contents/code/
// main.js); `dataHome` the user's data folder.
KWinScriptInstall installKWinScript(const std::filesystem::path& source,
                                    const std::filesystem::path& dataHome,
                                    const KWinScriptPorts& ports);

} // namespace kivo
