#!/usr/bin/env bash
# Builds the plugin natively and runs it against the stand-ins: the display
# emulator loads korvanedll as the client does and prints the display, draws
# it as pictures (--png DIR) or shows it live on this terminal (--live).
# Arguments are passed to the emulator (see `./run.sh --help`).
set -euo pipefail
cd "$(dirname "$0")"
. scripts/ensure-tools.sh
# Pictures need their fonts; nothing else the emulator does needs more than the build.
needs=(build)
for arg in "$@"; do
    if [ "$arg" = --png ]; then
        needs+=(pictures)
    fi
done
korvane_ensure_tools "${needs[@]}"
cmake --preset native >/dev/null
cmake --build --preset native --target korvane_display >/dev/null
exec build/native/bin/korvane_display "$@"
