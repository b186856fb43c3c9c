#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine with a private prefix inside the
# build tree, so tests never touch the user's own Wine set-up.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
prefix=${KORVANE_WINEPREFIX:-$here/../build/windows/wineprefix}
mkdir -p "$prefix"
export WINEPREFIX=$(cd "$prefix" && pwd)
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
exec "$wine" "$@"
