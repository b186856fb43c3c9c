#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine with a private prefix inside the
# build tree, so tests never touch the user's own Wine set-up.
#
# Programs in one prefix share its registry, and the end-to-end tests set the
# display library's value there. So ctest hands each Windows test one of a few
# prefix slots (CTEST_RESOURCE_GROUP_0_WINEPREFIX, "id:N,slots:1"), and tests
# side by side run in prefixes of their own. Without a slot the base prefix is
# used: the test listing, and anything run by hand.
#
#   wine-run.sh PROGRAM ARGS...   run it
#   wine-run.sh --make-slots N    make sure the prefixes of slots 0..N-1 exist
#   wine-run.sh --end-slots N     end the servers of the base prefix and slots 0..N-1
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
base=${KORVANE_WINEPREFIX:-$here/../build/windows/wineprefix}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)

use_prefix() {
    mkdir -p "$1"
    WINEPREFIX=$(cd "$1" && pwd)
    export WINEPREFIX
    # Wine's server and the services it starts outlive a program by seconds,
    # holding on to the output they inherited: ctest would wait for them after
    # every test. So they start here, apart from our output, unless they run
    # already; a new prefix is created on the way. A slot's server stays
    # until --end-slots ends it (-p): one that ends on a timer of its own may
    # be on its way down just as the next test comes to it, which then runs
    # nothing. The base prefix's ends on a timer (-p5), since --make-slots
    # waits for it to end before it copies the prefix.
    if "$wineserver" "${2:--p}" </dev/null >/dev/null 2>&1; then
        "$wine" cmd /c exit </dev/null >/dev/null 2>&1 || true
    fi
}

if [ "${1:-}" = --make-slots ]; then
    ready=no
    for ((slot = 0; slot < $2; slot++)); do
        [ -f "$base-$slot/system.reg" ] && continue
        if [ $ready = no ]; then
            ready=yes
            # The registry reaches its files only when the server ends, so
            # this one ends on its own timer.
            use_prefix "$base" -p5
            "$wineserver" -w
        fi
        # A copy takes a moment; creating a prefix takes Wine many seconds.
        rm -rf "$base-$slot"
        cp -a "$WINEPREFIX" "$base-$slot"
    done
    exit 0
fi

if [ "${1:-}" = --end-slots ]; then
    for prefix in "$base" $(for ((slot = 0; slot < $2; slot++)); do echo "$base-$slot"; done); do
        [ -d "$prefix" ] && WINEPREFIX=$(cd "$prefix" && pwd) "$wineserver" -k >/dev/null 2>&1 || true
    done
    exit 0
fi

slot=${CTEST_RESOURCE_GROUP_0_WINEPREFIX:-}
if [ -n "$slot" ]; then
    slot=${slot#id:}
    use_prefix "$base-${slot%%,*}"
else
    # The listing, and anything run by hand: the base prefix's server ends on
    # its own timer, as --make-slots waits for it to end.
    use_prefix "$base" -p5
fi

# Wine's console ends lines with CR LF, which the test listing would take
# into the suite names.
if [ "${2:-}" = --gtest_list_tests ]; then
    "$wine" "$@" | tr -d '\r'
    exit "${PIPESTATUS[0]}"
fi
exec "$wine" "$@"
