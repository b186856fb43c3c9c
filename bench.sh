#!/usr/bin/env bash
# Builds the benchmark natively and for Windows, runs both (the Windows one
# under Wine, in the test suite's private prefix) and prints their figures side
# by side. The heap and per-thread CPU figures are native only. The arguments
# are read before anything is built, so a wrong one costs nothing.
set -euo pipefail
cd "$(dirname "$0")"

usage() {
    cat <<'EOF'
usage: ./bench.sh [--quick] [--only N]
  Builds korvane_bench natively and for Windows, runs both (Windows under Wine)
  and prints their figures side by side; each run ends with a summary line.
  --quick          shorter runs, enough to see that everything works
  --only N         figure N alone
  -h, --help       this text
EOF
}

args=()
while [ $# -gt 0 ]; do
    case $1 in
    -h | --help)
        usage
        exit 0
        ;;
    --quick)
        args+=("$1")
        ;;
    --only)
        if [ $# -lt 2 ] || ! [[ $2 =~ ^[0-9]+$ ]]; then
            echo "bench.sh: --only wants a figure number" >&2
            usage >&2
            exit 2
        fi
        args+=("$1" "$2")
        shift
        ;;
    *)
        echo "bench.sh: unknown option '$1'" >&2
        usage >&2
        exit 2
        ;;
    esac
    shift
done

. scripts/ensure-tools.sh
korvane_ensure_tools yes || exit 1

jobs=$(nproc 2>/dev/null || echo 2)
for preset in native windows; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" --target korvane_bench -j "$jobs" >/dev/null
done

build/native/bin/korvane_bench ${args[@]+"${args[@]}"} --report build/native/bench-report.txt
echo
(cd build/windows/bin && ../../../cmake/wine-run.sh ./korvane_bench.exe ${args[@]+"${args[@]}"} --report bench-report.txt)
echo
build/native/bin/korvane_bench --compare build/native/bench-report.txt build/windows/bin/bench-report.txt
