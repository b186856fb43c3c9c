#!/usr/bin/env bash
# Builds the benchmark natively and for Windows, runs both (the Windows one
# under Wine, in the test suite's private prefix) and prints their figures side
# by side. Arguments go to both runs: --quick for a short run, --only N for one
# figure. The heap and per-thread CPU figures are native only.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/ensure-tools.sh
korvane_ensure_tools yes || exit 1

jobs=$(nproc 2>/dev/null || echo 2)
for preset in native windows; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" --target korvane_bench -j "$jobs" >/dev/null
done

build/native/bin/korvane_bench "$@" --report build/native/bench-report.txt
echo
(cd build/windows/bin && ../../../cmake/wine-run.sh ./korvane_bench.exe "$@" --report bench-report.txt)
echo
build/native/bin/korvane_bench --compare build/native/bench-report.txt build/windows/bin/bench-report.txt
