#!/bin/sh
# Runs every fuzz target in a build tree for a few seconds each: a smoke run, not a campaign.
set -eu
dir=$1
seconds=${2:-20}
found=0
for f in "$dir"/fuzz/*_fuzzer; do
    [ -x "$f" ] || continue
    found=1
    echo "== $(basename "$f") for ${seconds}s"
    "$f" -max_total_time="$seconds" -print_final_stats=0 2>&1 | tail -n 3
done
[ "$found" -eq 1 ] || echo "no fuzz targets built"
