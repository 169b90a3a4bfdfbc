#!/usr/bin/env bash
# The test command: on a fresh Debian 12 machine installs every dependency, builds the release
# preset and runs every suite (unit, integration with a real sound server and Xvfb, UI).
# Usage: scripts/test.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/install-deps.sh
scripts/build.sh release
ctest --preset release --parallel "$(nproc)" "$@"
