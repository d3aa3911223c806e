#!/bin/sh
# Runs the fuzz targets of a build tree, one after the other, each from its inputs in the
# repository (fuzz/corpus/TARGET, the real sources and campaigns' finds merged down, and
# fuzz/found/TARGET, every input that once failed):
#   sh tools/run-fuzzers.sh smoke BUILD [TARGET...]
#     a fixed seed and a fixed number of runs per target, so that a run does the same work and
#     comes to the same end on any machine at any load: what `make test` runs.
#   sh tools/run-fuzzers.sh long BUILD SECONDS JOBS [TARGET...]
#     a random seed for SECONDS per target (on JOBS cores), keeping what it finds in
#     BUILD/fuzz-long/TARGET for the next campaign: what `make fuzz-long` runs.
# The repository's corpus is only read. A failure shows the fuzzer's report, where the failing
# input was written and the input itself in base64, so that a throw-away CI clone keeps it.
set -eu
mode=$1
dir=$(cd "$2" && pwd)
shift 2
case $mode in
    smoke) ;;
    long)
        seconds=$1
        jobs=$2
        shift 2
        ;;
    *)
        echo "usage: run-fuzzers.sh smoke BUILD [TARGET...] | long BUILD SECONDS JOBS [TARGET...]" >&2
        exit 2
        ;;
esac
repo=$(cd "$(dirname "$0")/.." && pwd)
largest_shown=65536

# Runs per target in the smoke run: a few seconds each on one core, the corpus's own runs included.
smoke_runs() {
    case $1 in
        content_source_fuzzer) echo 10000 ;;
        key_decoder_fuzzer) echo 400000 ;;
        model_fuzzer) echo 80000 ;;
        *) echo 20000 ;;
    esac
}

# The fuzzer's report without its progress lines, then each input it wrote.
report_failure() {
    name=$1 log=$2 artifacts=$3 status=$4
    grep -v -E '^#[0-9]+(:|[[:space:]]+(NEW|REDUCE|pulse|INITED|RELOAD))[[:space:]]' "$log" || true
    how="exit status $status"
    if [ "$status" -gt 128 ]; then how="ended by signal $((status - 128))"; fi
    echo "== $name failed ($how); its whole log: $log"
    written=0
    for input in "$artifacts"/*; do
        [ -f "$input" ] || continue
        written=1
        size=$(wc -c <"$input")
        echo "== failing input written to $input ($size bytes)"
        if [ "$size" -le "$largest_shown" ]; then
            echo "== to keep it: mkdir -p fuzz/found/$name && base64 -d >fuzz/found/$name/$(basename "$input") <<'EOF'"
            base64 "$input"
            echo "EOF"
        else
            echo "== too large to show here (over $largest_shown bytes)"
        fi
    done
    if [ "$written" -eq 0 ]; then
        echo "== the fuzzer wrote no input (ended from outside, by a signal or the system's" \
            "memory killer?)"
    fi
}

run_target() {
    f=$1
    name=$(basename "$f")
    work="$dir/fuzz-$mode/$name"
    artifacts="$dir/fuzz-$mode/$name-failed"
    log="$dir/fuzz-$mode/$name.log"
    rm -rf "$artifacts"
    mkdir -p "$work" "$artifacts"
    # Limits far above what a target needs (a few milliseconds an input, about 500 MB), so
    # that a loaded machine cannot trip them; a fault trips them still.
    set -- -timeout=120 -rss_limit_mb=4096 -artifact_prefix="$artifacts/" -print_final_stats=1
    if [ "$mode" = smoke ]; then
        # The repository's inputs as a list in a fixed order, since the fuzzer takes a folder's
        # in the order the file system lists them, which differs from machine to machine and
        # changes the run; an empty folder for what it adds, so that it starts from them alone.
        rm -rf "$work"
        mkdir -p "$work"
        list="$dir/fuzz-$mode/$name.inputs"
        (cd "$repo" && find "fuzz/corpus/$name" "fuzz/found/$name" -type f 2>/dev/null) |
            LC_ALL=C sort | paste -s -d, - >"$list"
        runs=$(smoke_runs "$name")
        echo "== $name: $runs runs from $(tr , '\n' <"$list" | grep -c .) inputs"
        # -use_cmp=0: the values compared include heap and stack addresses, which differ from
        # run to run, and mutations taken from them would make each run a different run.
        set -- "$@" -seed=1 -runs="$runs" -use_cmp=0 -reload=0 -seed_inputs=@"$list" "$work"
    else
        echo "== $name for ${seconds}s on $jobs core(s), from $work and the repository's corpus"
        set -- "$@" -max_total_time="$seconds"
        if [ "$jobs" -gt 1 ]; then set -- "$@" -fork="$jobs"; fi
        set -- "$@" "$work"
        for source in "$repo/fuzz/corpus/$name" "$repo/fuzz/found/$name"; do
            if [ -d "$source" ]; then set -- "$@" "$source"; fi
        done
    fi
    status=0
    # From the checkout, where the list's paths start.
    (cd "$repo" && exec "$f" "$@") >"$log" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
        report_failure "$name" "$log" "$artifacts" "$status"
        return 1
    fi
    rmdir "$artifacts" 2>/dev/null || true  # kept where the fuzzer left something there
    grep -E '^(#[0-9]+[[:space:]]+DONE|Done [0-9]+ runs)' "$log" || grep -E '^#[0-9]+: cov' "$log" | tail -n 1
}

found=0
failed=0
for f in "$dir"/fuzz/*_fuzzer; do
    [ -x "$f" ] || continue
    if [ $# -gt 0 ]; then
        case " $* " in *" $(basename "$f") "*) ;; *) continue ;; esac
    fi
    found=1
    run_target "$f" || failed=1
done
[ "$found" -eq 1 ] || echo "no fuzz targets built"
exit "$failed"
