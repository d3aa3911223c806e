#!/bin/sh
# Removes the files that `make install` recorded (one path a line, DESTDIR included), and the
# package's own documentation folder once it is empty; folders shared with others stay.
set -eu
list="$1"
while IFS= read -r path || [ -n "$path" ]; do
    [ -n "$path" ] || continue
    if [ -e "$path" ] || [ -L "$path" ]; then
        rm -f "$path"
        echo "Removed $path"
    fi
    folder=$(dirname "$path")
    case "$folder" in
    */doc/qax-report) rmdir "$folder" 2>/dev/null || true ;;
    esac
done <"$list"
