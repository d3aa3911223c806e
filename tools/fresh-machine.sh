#!/bin/sh
# One half of make test-fresh: a bare Debian 12 unpacked from BASE into MACHINE, the checkout's
# COMMIT cloned into it, and the README's set-up line and its commands run there as a new user
# would, as ROLE (root, or j.doe with sudo):
#   unshare --mount --pid --fork --propagation private sh fresh-machine.sh ROLE MACHINE BASE CHECKOUT [ARCHIVES]
# ARCHIVES, where given, is a host folder that becomes the machine's apt download folder, so
# that a machine run after another takes the packages the first fetched.
# Run in its own mount and process namespaces: every mount it makes and every process it
# starts ends with it, whatever happens; the trap unmounts in order on a normal way out too.
# Prints "step time: ROLE: STEP: N s" after each step.
set -eu
role=$1
machine=$2
base=$3
checkout=$4
archives=${5:-}
commit=$(git -C "$checkout" rev-parse HEAD)

case "$role" in
root)
    home=/root
    source=/srv/qax.report # a dot in the path, as in any mktemp folder
    ;;
user)
    home=/home/j.doe # a dot in the home, as in /home/j.doe
    source=$home/qax-report
    ;;
*)
    echo "fresh-machine.sh: root or user, not '$role'" >&2
    exit 2
    ;;
esac

network_cas_folder=/usr/local/share/ca-certificates
network_cas=$network_cas_folder/qax-fresh-network.crt

# The README's first block: the set-up line first, then the commands.
block=$(awk '/^```/ { if (open) exit; open = 1; next } open' "$checkout/README.md")
setup=$(printf '%s\n' "$block" | head -n 1)
for command in "make run" "make test"; do
    printf '%s\n' "$block" | grep -q "^$command\( \|$\)" || {
        echo "fresh-machine.sh: the README's first block has no '$command'" >&2
        exit 1
    }
done

step() {
    name=$1
    shift
    started=$(date +%s)
    echo "== $role: $name"
    # Not in an || list, where the shell would ignore errexit inside the step.
    set +e
    (
        set -e
        "$@"
    )
    status=$?
    set -e
    # On a line of its own: a program's last screen may end without a line end.
    printf '\nstep time: %s: %s: %s s\n' "$role" "$name" "$(($(date +%s) - started))"
    [ "$status" -eq 0 ] || echo "step time: $role: $name failed ($status)"
    return "$status"
}

# A step whose failure leaves the later ones still worth running: noted, and the run fails at
# its end.
failed_steps=""
check() {
    step "$@" || failed_steps="$failed_steps
  $1"
}

unmount_all() {
    for point in var/cache/apt/archives dev/shm dev/pts dev proc ""; do
        umount "$machine/$point" 2>/dev/null || umount -l "$machine/$point" 2>/dev/null || true
    done
}

unpack() {
    rm -rf "$machine"
    mkdir -p "$machine"
    tar -C "$machine" -xf "$base"
    cp /etc/resolv.conf "$machine/etc/resolv.conf"
    # The archive as Debian's installer sets it up: debootstrap names the release alone, a new
    # Debian 12 also has its updates and security suites.
    cat >"$machine/etc/apt/sources.list" <<SOURCES
deb http://deb.debian.org/debian bookworm main
deb http://deb.debian.org/debian bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
SOURCES
    # The network's own certificate authorities, where this host has any (a proxy that passes
    # TLS through with its own certificate): the machine is on the same network, and npm has
    # to trust them as it does here.
    if ls /usr/local/share/ca-certificates/*.crt >/dev/null 2>&1; then
        mkdir -p "$machine$network_cas_folder"
        cat /usr/local/share/ca-certificates/*.crt >"$machine$network_cas"
    fi
    echo "127.0.1.1 $(hostname)" >>"$machine/etc/hosts"
    mkdir -p "$machine/.oldroot"
}

# /proc, and a /dev of its own: the few device nodes a system needs, its own pseudo-terminals
# (a new devpts instance: the host's stay untouched) and shared memory.
mount_all() {
    trap unmount_all EXIT
    mount --bind "$machine" "$machine" # pivot_root wants a mount point
    mount -t proc proc "$machine/proc"
    mount -t tmpfs -o mode=755,nosuid tmpfs "$machine/dev"
    for node in null:1:3 zero:1:5 full:1:7 random:1:8 urandom:1:9 tty:5:0; do
        name=${node%%:*}
        numbers=${node#*:}
        mknod -m 666 "$machine/dev/$name" c "${numbers%:*}" "${numbers#*:}"
    done
    ln -s pts/ptmx "$machine/dev/ptmx"
    ln -s /proc/self/fd "$machine/dev/fd"
    for fd in 0:stdin 1:stdout 2:stderr; do ln -s "/proc/self/fd/${fd%:*}" "$machine/dev/${fd#*:}"; done
    mkdir "$machine/dev/pts" "$machine/dev/shm"
    mount -t devpts -o newinstance,ptmxmode=0666,mode=0620,gid=5 devpts "$machine/dev/pts"
    mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$machine/dev/shm"
    [ -z "$archives" ] || mount --bind "$archives" "$machine/var/cache/apt/archives"
}

# A command run on the machine as ROLE, with a clean environment as a login gives. The machine
# becomes the root of a mount namespace of the command's own (pivot_root, not a bare chroot),
# so that Chromium's sandbox can make its user namespace as on a real machine.
on_machine() {
    as=$1
    command=$2
    if [ "$as" = root ]; then
        switch=""
        environment="HOME=/root USER=root LOGNAME=root"
    else
        switch="setpriv --reuid=j.doe --regid=j.doe --init-groups"
        environment="HOME=$home USER=j.doe LOGNAME=j.doe"
    fi
    [ ! -f "$machine$network_cas" ] || environment="$environment NODE_EXTRA_CA_CERTS=$network_cas"
    unshare --mount --fork sh -c '
        cd "$1" && shift && pivot_root . .oldroot && exec chroot . /bin/sh -c "umount -l /.oldroot && exec \"\$@\"" sh "$@"' \
        sh "$machine" $switch env -i $environment SHELL=/bin/sh \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        sh -ec "cd ~ && $command" </dev/null
}

# As a user: sudo, and the right to use it without a password (no one is there to type it).
add_user() {
    on_machine root "apt-get install -y -q sudo >/dev/null && useradd -m -d $home -s /bin/bash j.doe &&
        echo 'j.doe ALL=(ALL:ALL) NOPASSWD: ALL' >/etc/sudoers.d/j-doe &&
        chmod 440 /etc/sudoers.d/j-doe"
}

clone() {
    git clone -q --no-checkout "$checkout" "$machine$source"
    git -C "$machine$source" checkout -q "$commit"
    if [ "$role" = user ]; then
        ids=$(on_machine root "echo \$(id -u j.doe):\$(id -g j.doe)")
        chown -R "$ids" "$machine$source"
    fi
}

as_role() { on_machine "$role" "$1"; }

step "unpack the bare system" unpack
mount_all
[ "$role" = root ] || step "add j.doe with sudo" add_user
step "set-up line: $setup" as_role "$setup"
step "clone into $source" clone
in_source="cd $source &&"
if [ "$role" = root ]; then
    check "make test" as_role "$in_source make test"
    check "make run (Esc piped)" as_role "$in_source printf '\\033' | make run"
else
    check "make run (Esc piped)" as_role "$in_source printf '\\033' | make run"
    check "make test" as_role "$in_source make test"
    check "make run again" as_role "$in_source printf '\\033' | make run"
    # A root install, then the user's own, then both removed: nothing of them may stay.
    check "sudo make install" as_role "$in_source sudo make install && /usr/local/bin/issueview --version"
    check "make install PREFIX=~/.local" as_role \
        "$in_source make install PREFIX=\$HOME/.local && ~/.local/bin/issueview --version"
    check "make uninstall PREFIX=~/.local" as_role \
        "$in_source make uninstall PREFIX=\$HOME/.local && test ! -e ~/.local/bin &&
         test ! -e ~/.local/share/man && test ! -e ~/.local/share/doc"
    check "sudo make uninstall" as_role \
        "$in_source sudo make uninstall && test ! -e /usr/local/bin/issueview &&
         test ! -e /usr/local/share/doc/qax-report && test -d /usr/local/bin"
    check "make run after the installs" as_role "$in_source printf '\\033' | make run"
fi
check "the checkout as clean as cloned" as_role "cd $source && test -z \"\$(git status --porcelain)\""
if [ -n "$failed_steps" ]; then
    echo "$role: failed:$failed_steps"
    exit 1
fi
