#!/usr/bin/env bash
# Builds everything, natively (plain, with AddressSanitizer and UBSan, with
# ThreadSanitizer) and for Windows, and runs every test: the native suites on
# this machine, the Windows suite under Wine, and a bounded run of each fuzz
# target (clang, libFuzzer), telling how many inputs each ran. No test gets a
# second run. Checks that the C++ sources are formatted. Exits non-zero on any
# failure. KORVANE_JOBS caps the parallel jobs of builds and tests (default:
# one per core).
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
    # Each fuzz target leaves how many inputs it ran in its work folder.
    [ "$preset" = fuzz ] && rm -f build/fuzz/fuzz/work/*/inputs
    ctest --preset "$preset" -j "$jobs" || failed+=("$preset tests")
    echo "== $preset: tests ran in $((SECONDS - start)) s"
    if [ "$preset" = fuzz ]; then
        total=0
        for count in build/fuzz/fuzz/work/*/inputs; do
            [ -f "$count" ] || continue
            echo "== fuzz_$(basename "$(dirname "$count")"): $(cat "$count") inputs"
            total=$((total + $(cat "$count")))
        done
        echo "== fuzz: $total inputs in all"
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "== FAILED: ${failed[*]}"
    exit 1
fi
echo "== all builds and tests passed"
