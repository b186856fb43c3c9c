#!/bin/sh
# Runs one fuzz target from its seed corpus for a given time.
#
#   fuzz/run-target.sh TARGET SEEDS WORK SECONDS [libFuzzer options...]
#
# New inputs go to WORK/corpus, findings to WORK (crash-*, timeout-*, ...), so
# the seed corpus in the tree is only read. Extra options go to libFuzzer as
# they are, for example -fork=4 for four processes. Exits non-zero on a finding.
set -eu
target=$1
seeds=$2
work=$3
seconds=$4
shift 4
mkdir -p "$work/corpus"
# Texts of up to 64 KiB with room for the steps around them.
exec "$target" -max_total_time="$seconds" -max_len=140000 -timeout=20 -rss_limit_mb=2560 \
    -print_final_stats=1 -artifact_prefix="$work/" "$@" "$work/corpus" "$seeds"
