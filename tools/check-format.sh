#!/bin/sh
# Fails, naming the places, when a C++ file of the tree is not laid out as .clang-format says.
# The files are git's tracked ones, or those outside the build folders in a tree without git.
set -eu
cd "$(dirname "$0")/.."
list() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -z '*.cpp' '*.h' '*.c'
    else
        find . \( -path './build*' -o -name node_modules \) -prune -o \
            \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0
    fi
}
if ! list | xargs -0 clang-format --style=file --dry-run --Werror; then
    echo "Not as .clang-format lays it out: run clang-format -i on the files above." >&2
    exit 1
fi
