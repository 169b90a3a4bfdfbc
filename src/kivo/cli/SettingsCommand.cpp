// `kivo settings`: the desktop entry's "Settings" action. Shows the running Kivo's settings
// window, or starts Kivo and shows its settings window when none runs.
#include "kivo/cli/Command.h"
#include "kivo/tray/TrayApplication.h"

namespace kivo::cli {

namespace {

int runSettings(const Arguments&, const Context& context) {
    // The tray application asks a running instance to open its settings and ends; otherwise it
    // is that instance, and opens them itself once launched.
    char name[] = "kivo";
    char* argv[] = {name, nullptr};
    return runTrayApplication(1, argv, context, {.openSettings = true});
}

const CommandRegistration registration{{
    "settings",
    "",
    "open the settings window (of the running Kivo, or start Kivo with it open)",
    0,
    0,
    {
        {"--help", "", "describe this command"},
    },
    runSettings,
    {},
}};

} // namespace

} // namespace kivo::cli
