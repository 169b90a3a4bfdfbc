#pragma once

#include "kivo/Context.h"

namespace kivo::cli {

// `kivo` with no command: the tray application, until it is quit or the session ends. Returns
// the exit status: 0 after a normal end (also when another instance already runs), 1 when there
// is no display or the application cannot start.
struct TrayOptions {
    // Show the settings window once launched (`kivo settings` when no Kivo runs yet).
    bool openSettings = false;
};
int runTrayApplication(int argc, char** argv, const Context& context, TrayOptions options = {});

} // namespace kivo::cli
