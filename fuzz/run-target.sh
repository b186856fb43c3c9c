#!/bin/sh
# Runs one fuzz target from its seed corpus for a given time.
#
#   fuzz/run-target.sh TARGET SEEDS WORK SECONDS [libFuzzer options...]
#
# New inputs go to WORK/corpus, findings to WORK (crash-*, timeout-*, ...), so
# the seed corpus in the tree is only read. Extra options go to libFuzzer as
# they are, for example -fork=4 for four processes. Exits non-zero on a finding.
# Ends with a line of how many inputs ran, which WORK/inputs keeps too, for
# test.sh to add up.
set -eu
target=$1
seeds=$2
work=$3
seconds=$4
shift 4
mkdir -p "$work/corpus"
rm -f "$work/inputs" "$work/status"
# Texts of up to 64 KiB with room for the steps around them. The status goes
# through a file, as a pipe would hide it.
{
    status=0
    "$target" -max_total_time="$seconds" -max_len=140000 -timeout=20 -rss_limit_mb=2560 \
        -print_final_stats=1 -artifact_prefix="$work/" "$@" "$work/corpus" "$seeds" 2>&1 || status=$?
    echo "$status" >"$work/status"
} | tee "$work/run.log"
# A single process ends with its statistics; -fork=N with the count of its
# last line.
inputs=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$work/run.log" | tail -n 1)
[ -n "$inputs" ] || inputs=$(sed -n 's/^#\([0-9]*\).*/\1/p' "$work/run.log" | tail -n 1)
echo "${inputs:-0}" >"$work/inputs"
echo "== $(basename "$target"): ${inputs:-no} inputs in $seconds s"
exit "$(cat "$work/status")"
