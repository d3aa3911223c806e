#!/bin/sh
# Remakes fuzz/corpus/TARGET, the inputs the smoke run starts from: what is there, the seeds and
# any folders given, merged by the fuzzer (-merge=1) down to the fewest inputs that still reach
# every branch (-use_counters=0: how often a branch is taken does not count, which keeps a
# campaign's thousand inputs to a hundred or two). The content sources' seeds are the real pictures and articles, each behind the
# byte that makes the fuzzer read it as its own kind of file, and the credits picture as a .bin.
#   sh fuzz/make-corpus.sh BUILD [FOLDER...]   (a FOLDER's name is its target's: a campaign's
#                                               BUILD/fuzz-long/content_source_fuzzer)
# An input that makes a target fail is no part of a merge: keep it in fuzz/found/TARGET.
set -eu
build=$1
shift
repo=$(cd "$(dirname "$0")/.." && pwd)
work="$build/fuzz-corpus"
rm -rf "$work"
mkdir -p "$work/seeds/content_source_fuzzer"
printf '%s\n' "$@" >"$work/folders"

# The byte that picks the file kind: its index in the fuzzer's table (content_source_fuzzer.cpp).
slot() {
    case $(basename "$1") in
        01_*.pic) echo 0 ;;
        02_*.pic) echo 1 ;;
        03_*.pic) echo 2 ;;
        13_*.pic) echo 4 ;;
        14_*.pic) echo 5 ;;
        15_*.pic) echo 6 ;;
        form.pic) echo 7 ;;
        *.pic) echo 3 ;;
        01_*.txt) echo 8 ;;
        05_*.txt) echo 9 ;;
        09_*.txt) echo 10 ;;
        *.txt) echo 11 ;;
    esac
}

seeds="$work/seeds/content_source_fuzzer"
for source in "$repo"/content/pictures/*.pic "$repo"/siteapp/form.pic "$repo"/content/articles/*.txt; do
    {
        printf "\\$(printf '%03o' "$(slot "$source")")"
        cat "$source"
    } >"$seeds/$(basename "$source")"
done
cmake --build "$build" --target content_tool >/dev/null
"$build/tools/content/content_tool" bin "$repo/content/pictures/14_credits.pic" "$work/credits.bin"
{
    printf '\005'
    cat "$work/credits.bin"
} >"$seeds/14_credits.bin"

for f in "$build"/fuzz/*_fuzzer; do
    name=$(basename "$f")
    mkdir -p "$work/$name" "$repo/fuzz/corpus/$name"
    set -- "$repo/fuzz/corpus/$name"
    if [ -d "$work/seeds/$name" ]; then set -- "$@" "$work/seeds/$name"; fi
    while IFS= read -r folder; do
        if [ -n "$folder" ] && [ "$(basename "$folder")" = "$name" ]; then set -- "$@" "$folder"; fi
    done <"$work/folders"
    "$f" -merge=1 -use_counters=0 -merge_control_file="$work/$name.merge" "$work/$name" "$@" >"$work/$name.log" 2>&1 ||
        { cat "$work/$name.log"; exit 1; }
    rm -f "$repo/fuzz/corpus/$name"/*
    cp "$work/$name"/* "$repo/fuzz/corpus/$name/"
    echo "$name: $(find "$repo/fuzz/corpus/$name" -type f | wc -l) inputs, $(cat "$repo/fuzz/corpus/$name"/* | wc -c) bytes"
done
