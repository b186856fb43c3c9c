#!/usr/bin/env bash
# Builds the plugin natively and runs it against the stand-ins: the display
# emulator loads korvanedll as the client does and prints the display.
# Arguments are passed to the emulator (see `./run.sh --help`).
set -euo pipefail
cd "$(dirname "$0")"
. scripts/ensure-tools.sh
korvane_ensure_tools no
cmake --preset native >/dev/null
cmake --build --preset native --target korvane_display >/dev/null
exec build/native/bin/korvane_display "$@"
