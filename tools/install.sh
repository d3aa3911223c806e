#!/bin/sh
# make install and make uninstall, one record per prefix:
#   sh tools/install.sh install BUILD PREFIX     (DESTDIR honoured)
#   sh tools/install.sh uninstall BUILD PREFIX
# The record, BUILD/installed/<DESTDIR and PREFIX>.txt, lists every file the install put there
# and every folder it had to make (those end in /). Uninstall removes those files and then the
# folders once they are empty, and nothing else; folders that were there before stay. Run as
# root (sudo make install), it gives what it wrote in the build tree back to the checkout's
# owner, so that the owner's own builds and installs go on working.
set -eu
action=$1
build=$2
prefix=$3
checkout=$(cd "$(dirname "$0")/.." && pwd)
case "$prefix" in
/*) ;;
*) prefix=$(pwd)/$prefix ;;
esac
# One record for /opt/qax and /opt/qax/.
while [ "${prefix%/}" != "$prefix" ] && [ "$prefix" != / ]; do prefix=${prefix%/}; done
root=${DESTDIR:-}$prefix
record=$build/installed/$(printf '%s' "$root" | sed 's|%|%25|g; s|/|%2F|g').txt

give_back_build_tree() {
    [ "$(id -u)" -eq 0 ] || return 0
    owner=$(stat -c %u:%g "$checkout")
    [ "$owner" = 0:0 ] && return 0
    find "$build" ! -user "${owner%:*}" -exec chown -h "$owner" {} +
}

# What the install rules put under the prefix, learnt from a run into a scratch DESTDIR: each
# file (relative to DESTDIR), and each folder that is not yet there.
planned() {
    stage=$(mktemp -d)
    if ! DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >/dev/null; then
        rm -rf "$stage"
        return 1
    fi
    (cd "$stage" && find . -mindepth 1 ! -type d) | sed 's|^\.||'
    (cd "$stage" && find . -mindepth 1 -type d) | sed 's|^\.||' | while IFS= read -r folder; do
        [ -d "${DESTDIR:-}$folder" ] || printf '%s/\n' "$folder"
    done
    rm -rf "$stage"
}

install() {
    mkdir -p "$build/installed"
    plan=$(planned)
    DESTDIR=${DESTDIR:-} cmake --install "$build" --prefix "$prefix"
    # A second install to the same place adds to the first record: the folders the first made
    # are there now, but still its own.
    {
        [ ! -f "$record" ] || cat "$record"
        printf '%s\n' "$plan" | while IFS= read -r path; do
            printf '%s%s\n' "${DESTDIR:-}" "$path"
        done
    } | sort -u >"$record.new"
    mv "$record.new" "$record"
    give_back_build_tree
}

uninstall() {
    if [ ! -f "$record" ]; then
        echo "Nothing installed under $root from $build"
        exit 1
    fi
    grep -v '/$' "$record" | while IFS= read -r path; do
        if [ -e "$path" ] || [ -L "$path" ]; then
            rm -f "$path"
            echo "Removed $path"
        fi
    done
    # Deepest first, so that a folder's own made folders are gone before it.
    grep '/$' "$record" | sort -r | while IFS= read -r folder; do
        rmdir "$folder" 2>/dev/null && echo "Removed $folder" || true
    done
    rm -f "$record"
    rmdir "$build/installed" 2>/dev/null || true
    give_back_build_tree
}

case "$action" in
install) install ;;
uninstall) uninstall ;;
*)
    echo "install.sh: install or uninstall, not '$action'" >&2
    exit 2
    ;;
esac
