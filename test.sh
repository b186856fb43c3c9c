#!/usr/bin/env bash
# Builds everything, natively (plain, with AddressSanitizer and UBSan, with
# ThreadSanitizer) and for Windows, and runs every test: the native suites on
# this machine, the Windows suite under Wine, and a bounded run of each fuzz
# target (clang, libFuzzer). Checks that the C++ sources are formatted. Exits
# non-zero on any failure. KORVANE_JOBS caps the parallel jobs of builds and
# tests (default: one per core).
set -uo pipefail
cd "$(dirname "$0")"
. scripts/ensure-tools.sh
korvane_ensure_tools yes || exit 1

jobs=${KORVANE_JOBS:-$(nproc 2>/dev/null || echo 2)}
failed=()

echo "== format"
mapfile -t sources < <(find src standins tools bench tests fuzz -name '*.cpp' -o -name '*.h' | sort)
clang-format --dry-run --Werror "${sources[@]}" || failed+=("format")

for preset in native asan tsan windows fuzz; do
    echo "== $preset: configure and build"
    start=$SECONDS
    if ! { cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" -j "$jobs"; }; then
        failed+=("$preset build")
        continue
    fi
    echo "== $preset: built in $((SECONDS - start)) s; tests"
    start=$SECONDS
    # Under Wine a test now and then finds its prefix's server on its way
    # down and runs no test at all; such a test gets a second run. A real
    # failure fails both.
    retry=()
    [ "$preset" = windows ] && retry=(--repeat until-pass:2)
    ctest --preset "$preset" -j "$jobs" "${retry[@]}" || failed+=("$preset tests")
    echo "== $preset: tests ran in $((SECONDS - start)) s"
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "== FAILED: ${failed[*]}"
    exit 1
fi
echo "== all builds and tests passed"
