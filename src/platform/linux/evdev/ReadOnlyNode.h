#pragma once

namespace kivo::evdev {

// Opens an input device node the only way Kivo ever opens one: read-only, non-blocking,
// close-on-exec, and never grabbed, so every other reader (the compositor, the X server) keeps
// receiving the same events. Returns the descriptor, or -errno.
int openNodeReadOnly(const char* path);

} // namespace kivo::evdev
