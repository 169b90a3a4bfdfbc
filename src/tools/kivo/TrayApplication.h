#pragma once

#include "tools/kivo/Command.h"

namespace kivo::cli {

// `kivo` with no command: the tray application, until it is quit or the session ends. Returns
// the exit status: 0 after a normal end (also when another instance already runs), 1 when there
// is no display or the application cannot start.
int runTrayApplication(int argc, char** argv, const Context& context);

} // namespace kivo::cli
