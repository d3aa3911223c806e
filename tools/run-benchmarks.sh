#!/bin/sh
# Runs every benchmark program of a build tree; each prints its own table.
set -eu
dir=$1
for b in "$dir"/bench/*_bench; do
    [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    "$b"
done
