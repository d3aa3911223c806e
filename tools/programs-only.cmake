# Initial cache of a build tree that plain `make` starts: the programs alone, which need only the
# build group of tools/ensure-deps.sh. An existing tree keeps what it holds (`make test` turns
# the tests and benchmarks on for good).
set(ISSUE_TESTS OFF CACHE BOOL "Build the tests")
set(ISSUE_BENCH OFF CACHE BOOL "Build the benchmarks")
