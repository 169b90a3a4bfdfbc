#pragma once

#include "core/ports/LoginItemService.h"
#include "core/util/Result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kivo {

// Where autostart entries live: the user's directory, which is written, and the system-wide
// ones, which are only read (an entry there starts Kivo unless the user's entry of the same name
// hides it).
struct AutostartLocations {
    std::filesystem::path userDirectory;                  // $XDG_CONFIG_HOME/autostart
    std::vector<std::filesystem::path> systemDirectories; // each of $XDG_CONFIG_DIRS + /autostart

    // From $XDG_CONFIG_HOME (else $HOME/.config, else the passwd home) and $XDG_CONFIG_DIRS (else
    // /etc/xdg). Relative entries are ignored, as the base directory rules say. `userDirectory`
    // is empty when no home directory can be found.
    static AutostartLocations fromEnvironment();
};

// Launch at login as the XDG autostart entry io.kivo.Kivo.desktop.
//
// Status: the effective entry (the user's, else the first system-wide one) is enabled when it
// exists and is neither Hidden=true nor X-GNOME-Autostart-enabled=false; anything else is
// notRegistered. Register writes the user's entry atomically (temporary file in the same
// directory, fsync, rename). Unregister removes the user's entry, or, when a system-wide entry
// would still start Kivo, replaces it with a Hidden=true entry that masks it. Every failure
// carries the path and the system's error text.
//
// Threads: main thread only (as the port); each call reads the files afresh.
class XdgAutostartService final : public LoginItemService {
public:
    static constexpr const char* kEntryName = "io.kivo.Kivo.desktop";

    // `program`: the absolute path the entry runs (runningExecutable() in the application).
    XdgAutostartService(std::filesystem::path program, AutostartLocations locations);

    Status status() const override;
    Result<void> registerItem() override;
    Result<void> unregisterItem() override;

    // Rewrites the user's entry as entryText() when it is one an earlier Kivo wrote for this
    // program (enabled, the same Exec) without a TryExec key; true when it did. Any other entry,
    // the user's own edits included, is left as it is.
    Result<bool> addTryExecToOwnEntry();

    // The user's entry file.
    std::filesystem::path entryPath() const;

    // The text registerItem writes; empty when the program path cannot go into an entry.
    std::optional<std::string> entryText() const;

    // This process's executable (/proc/self/exe), or the system's error text.
    static Result<std::filesystem::path> runningExecutable();

private:
    std::filesystem::path program_;
    AutostartLocations locations_;
};

} // namespace kivo
