#!/bin/sh
# make test-fresh: the README's promise on machines that have nothing. A bare Debian 12
# (debootstrap --variant=minbase bookworm, from Debian's archive) twice: one where root runs the
# README's set-up line, make test and make run, one where a user with sudo runs the set-up line,
# make run, make test, make run, and installs and uninstalls. Each step's time is printed at the
# end; the logs are in build/fresh/.
# The two run side by side whatever the cores: most of make test waits (on programs in
# pseudo-terminals, on browsers, on timers), so on two cores a pair side by side takes less than
# the two one after the other (measured: the pair side by side 38 min, one machine alone 27).
# QAX_FRESH_MODE=serial runs them one after the other, root first, each log shown as it grows,
# the second taking the packages the first fetched from a folder of this run's own (removed at
# its end).
# The bare system is made once and kept as a tarball in QAX_FRESH_CACHE (/var/cache/qax-fresh),
# outside any checkout, so that a new clone does not fetch it again; the packages each run
# installs on top are fetched afresh every time.
set -eu
checkout=$(cd "$(dirname "$0")/.." && pwd)
cache=${QAX_FRESH_CACHE:-/var/cache/qax-fresh}
base=$cache/bookworm-minbase.tar
work=$checkout/build/fresh
mirror=http://deb.debian.org/debian

if [ "$(id -u)" -ne 0 ]; then
    echo "make test-fresh makes whole systems (debootstrap, mounts, chroot): run it as root"
    exit 1
fi
started=$(date +%s)
mkdir -p "$work" "$cache"

if [ ! -f "$base" ]; then
    echo "== the bare system: debootstrap --variant=minbase bookworm $mirror"
    rm -rf "$work/base"
    debootstrap --variant=minbase bookworm "$work/base" "$mirror" >"$work/debootstrap.log" 2>&1 ||
        {
            tail -n 30 "$work/debootstrap.log"
            exit 1
        }
    # A name of this run's own, then renamed: another checkout's run may be making it too.
    partial=$(mktemp "$base.XXXXXX")
    tar -C "$work/base" -cf "$partial" .
    mv "$partial" "$base"
    rm -rf "$work/base"
    echo "-- the bare system made and kept in $base: $(($(date +%s) - started)) s"
fi

mode=${QAX_FRESH_MODE:-parallel}
archives=""
case "$mode" in
parallel) ;;
serial)
    # apt's own download folder, shared by the two machines in turn (never at once: apt locks
    # it, and a second apt-get would fail on the lock rather than wait).
    archives=$work/archives
    rm -rf "$archives"
    mkdir -p "$archives/partial"
    ;;
*)
    echo "test-fresh: QAX_FRESH_MODE is parallel or serial, not '$mode'" >&2
    exit 2
    ;;
esac
echo "== two bare machines, $mode ($(nproc) cores); logs in $work"

# Each run in mount and process namespaces of its own; --kill-child ends it if this ends. The
# script runs from a copy, so that editing the checkout meanwhile cannot change it mid-run.
cp "$checkout/tools/fresh-machine.sh" "$work/fresh-machine.sh"
run_root=""
run_user=""
trap 'kill $run_root $run_user 2>/dev/null || true' INT TERM HUP
# In the background, its log to a file.
start_machine() {
    unshare --mount --pid --fork --kill-child --propagation private \
        sh "$work/fresh-machine.sh" "$1" "$work/$1" "$base" "$checkout" "$archives" \
        >"$work/$1.log" 2>&1 &
    eval "run_$1=\$!"
}
failed=""
if [ "$mode" = parallel ]; then
    start_machine root
    start_machine user
    wait "$run_root" || failed="$failed root"
    wait "$run_user" || failed="$failed user"
else
    # One at a time, each log also shown as it grows: on a small machine CI has only this run
    # to show the suite's results.
    for role in root user; do
        (
            unshare --mount --pid --fork --kill-child --propagation private \
                sh "$work/fresh-machine.sh" "$role" "$work/$role" "$base" "$checkout" "$archives"
            echo $? >"$work/$role.status"
        ) 2>&1 | tee "$work/$role.log"
        [ "$(cat "$work/$role.status")" = 0 ] || failed="$failed $role"
    done
fi
echo
echo "What each machine's tests said:"
for role in root user; do
    grep -E '^[0-9]+% tests passed|^# (pass|fail) |^orca-walk' "$work/$role.log" | sed "s/^/  $role: /"
done
echo
echo "Steps and their times:"
grep -h '^step time: ' "$work/root.log" "$work/user.log" | sed 's/^step time: /  /'
echo "  test-fresh in all: $(($(date +%s) - started)) s"
for role in $failed; do
    echo
    echo "== $role run failed; the end of $work/$role.log:"
    tail -n 80 "$work/$role.log"
done
[ -z "$failed" ] || exit 1
rm -rf "$work/root" "$work/user" "$work/archives" "$work"/*.status
