#!/usr/bin/env bash
# Builds everything, natively (plain, with AddressSanitizer and UBSan, with
# ThreadSanitizer) and for Windows, and runs every test: the native suites on
# this machine, the Windows suite under Wine, and a bounded run of each fuzz
# target (clang, libFuzzer). Exits non-zero on any failure.
set -uo pipefail
cd "$(dirname "$0")"
. scripts/ensure-tools.sh
korvane_ensure_tools yes || exit 1

jobs=$(nproc 2>/dev/null || echo 2)
failed=()
for preset in native asan tsan windows fuzz; do
    echo "== $preset: configure and build"
    if ! { cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" -j "$jobs"; }; then
        failed+=("$preset build")
        continue
    fi
    echo "== $preset: tests"
    extra=()
    # Wine starts its private prefix on first use; tests under it run one at a time.
    [ "$preset" = windows ] || extra=(-j "$jobs")
    ctest --preset "$preset" "${extra[@]}" || failed+=("$preset tests")
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "== FAILED: ${failed[*]}"
    exit 1
fi
echo "== all builds and tests passed"
