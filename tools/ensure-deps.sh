#!/bin/sh
# Installs the Debian packages that building, testing and benchmarking need (less and dialog are
# the benchmark's anchors), when any is missing.
# As root it runs apt-get itself; otherwise it prints the one line to run and fails.
set -eu

packages="cmake ninja-build g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev
libvterm-dev libansilove-dev libpng-dev clang libclang-rt-14-dev less dialog"
# The web pages: Emscripten, the acorn its optimiser needs, and the browser the tests drive.
packages="$packages emscripten node-acorn chromium"
# node and npm for the browser tests: any node 18 or later will do, Debian's if there is none.
command -v npm >/dev/null 2>&1 || packages="$packages nodejs npm"

missing=""
for p in $packages; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    echo "Installing:$missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    # shellcheck disable=SC2086
    apt-get install -y -q --no-install-recommends $missing
else
    echo "Missing packages. Run:"
    echo "  sudo apt-get install -y$missing"
    exit 1
fi
