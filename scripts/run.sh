#!/usr/bin/env bash
# The run command: on a fresh Debian 12 machine installs every dependency, builds the release
# preset and starts Kivo.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/install-deps.sh
scripts/build.sh release
if [ -x build/release/bin/kivo ]; then
    # The tray application needs a display; without one the demo tour shows what it sounds like.
    if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
        exec build/release/bin/kivo "$@"
    fi
    echo "run: no display (neither DISPLAY nor WAYLAND_DISPLAY is set), so no tray; playing the demo tour instead" >&2
    exec build/release/bin/kivo demo "$@"
fi
echo "run: the kivo executable is not built yet" >&2
exit 1
