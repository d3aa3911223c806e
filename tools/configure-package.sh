#!/bin/sh
# The build tree of `make package`: the programs alone, with Debian's own compiler and linker
# flags (optimisation, hardening), as a Debian build makes them.
#   sh tools/configure-package.sh BUILD
set -eu
build=$1
checkout=$(cd "$(dirname "$0")/.." && pwd)
# dpkg-buildflags maps the folder it runs in away (-ffile-prefix-map=$PWD=.): the checkout.
cd "$checkout"
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
# Ninja where there is one; only a new tree takes it.
CMAKE_GENERATOR=$(command -v ninja >/dev/null 2>&1 && echo Ninja || echo 'Unix Makefiles')
export CMAKE_GENERATOR
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=None -DISSUE_TESTS=OFF -DISSUE_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
    -DCMAKE_C_FLAGS="$(flags CPPFLAGS) $(flags CFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" >/dev/null
