#!/bin/sh
# Runs every fuzz target in a build tree for a few seconds each: a smoke run, not a campaign.
# A crash fails the run and shows the fuzzer's report.
set -eu
dir=$1
seconds=${2:-20}
found=0
for f in "$dir"/fuzz/*_fuzzer; do
    [ -x "$f" ] || continue
    found=1
    log="$dir/$(basename "$f").log"
    echo "== $(basename "$f") for ${seconds}s"
    if ! "$f" -max_total_time="$seconds" -print_final_stats=1 >"$log" 2>&1; then
        cat "$log"
        echo "$(basename "$f") failed"
        exit 1
    fi
    tail -n 4 "$log"
done
[ "$found" -eq 1 ] || echo "no fuzz targets built"
