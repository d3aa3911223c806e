#!/bin/sh
# Installs the Debian packages that the named groups need, when any is missing:
#   sh tools/ensure-deps.sh build [test] [web] [man] [art] [package] [reader] [fresh]
# As root it runs apt-get itself, as a user through sudo (which may ask for the password);
# where there is no sudo it prints the line to run as root and fails. Without apt (another
# distribution, macOS) it names what is needed instead.
set -eu

# The packages of one group, by their Debian names.
group_packages() {
    case "$1" in
    # The two programs and the content tool that builds their data.
    build) echo "cmake ninja-build g++ make" ;;
    # Man pages, made from their scdoc sources.
    man) echo "scdoc" ;;
    # Pictures drawn by libansilove: the docs renders and the art pack.
    art) echo "libansilove-dev libpng-dev" ;;
    # The Debian package and its checks.
    package) echo "scdoc dpkg-dev file" ;;
    # Everything `make test` runs: unit, pseudo-terminal, fuzz and install tests, benchmarks, a
    # real xterm on a virtual X display for the cursor's shape and the renderer's walk, and a real
    # inetd and sshd for the programs as services.
    test) echo "pkg-config libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev
        libansilove-dev libpng-dev clang libclang-rt-14-dev clang-format less dialog whiptail scdoc
        man-db lintian dpkg-dev file unzip xterm xvfb xauth socat
        inetutils-inetd iproute2 openssh-server openssh-client" ;;
    # The web edition: Emscripten, the acorn its optimiser needs, the two browsers the tests drive,
    # and node with npm for those tests (any node 18 or later will do, Debian's if there is none);
    # fontTools with brotli for the plain edition's VGA web font, and tidy to check its pages.
    web)
        echo "emscripten node-acorn chromium firefox-esr libansilove-dev libpng-dev python3
            python3-fonttools python3-brotli tidy"
        command -v npm >/dev/null 2>&1 || echo "nodejs npm"
        ;;
    # make test-web and test-reader: the Orca screen reader reading the web pages in Firefox ESR
    # on a virtual X display, its speech through speech-dispatcher and espeak-ng, keys from xdotool.
    reader) echo "orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng at-spi2-core dbus
        xdotool xvfb firefox-esr python3" ;;
    # make test-fresh: a bare Debian made from Debian's archive, and git to clone into it.
    fresh) echo "debootstrap git" ;;
    *) return 1 ;;
    esac
}

[ "$#" -gt 0 ] || set -- build
wanted=""
for group in "$@"; do
    if ! list=$(group_packages "$group"); then
        echo "ensure-deps: no group '$group' (build, man, art, package, test, web, reader, fresh)" >&2
        exit 2
    fi
    for p in $list; do
        case " $wanted " in *" $p "*) ;; *) wanted="$wanted $p" ;; esac
    done
done

if ! command -v apt-get >/dev/null 2>&1 || ! command -v dpkg-query >/dev/null 2>&1; then
    # No apt: the build itself needs a compiler, CMake and Ninja or make; say what else to get.
    lacking=""
    command -v cmake >/dev/null 2>&1 || lacking="$lacking cmake"
    command -v c++ >/dev/null 2>&1 || command -v g++ >/dev/null 2>&1 ||
        command -v clang++ >/dev/null 2>&1 || lacking="$lacking a-C++20-compiler"
    command -v ninja >/dev/null 2>&1 || command -v make >/dev/null 2>&1 ||
        lacking="$lacking ninja-or-make"
    if [ -n "$lacking" ]; then
        echo "This machine has no apt-get. Install with its package manager:$lacking"
        echo "(Debian names of everything wanted:$wanted)"
        exit 1
    fi
    case " $* " in
    " build ") ;;
    *) echo "ensure-deps: no apt-get here, so nothing was checked; these need an equivalent" \
        "(Debian names):$wanted" ;;
    esac
    exit 0
fi

missing=""
for p in $wanted; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

# apt-get as root, or through sudo for a user; its input is not the caller's (keys piped into
# `make run` are the program's).
apt() {
    if [ "$(id -u)" -eq 0 ]; then
        DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 "$@" </dev/null
    else
        sudo DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 "$@" </dev/null
    fi
}

if [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null 2>&1; then
    echo "Missing packages, and no sudo here. As root, run:"
    echo "  apt-get install -y$missing"
    exit 1
fi
[ "$(id -u)" -eq 0 ] && echo "Installing:$missing" || echo "Installing with sudo:$missing"
# shellcheck disable=SC2086
if ! apt update -q || ! apt install -y -q --no-install-recommends $missing; then
    echo "Could not install them. As root, run:"
    echo "  apt-get install -y$missing"
    exit 1
fi
