# Front door: make, make run, make run-siteapp, make test, make bench, make docs.
JOBS ?= $(shell nproc)
GENERATOR := -G Ninja
BUILD := build

.PHONY: all deps configure run run-siteapp test test-fast test-asan fuzz bench docs clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@sh tools/ensure-deps.sh

configure: deps
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

run: all
	./$(BUILD)/issueview

run-siteapp: all
	./$(BUILD)/siteapp

# Everything CI checks: the tests in a normal build, again under ASan+UBSan, and a short fuzz run.
test: test-fast test-asan fuzz

test-fast: all
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-asan: deps
	@test -f build-asan/build.ninja || cmake -S . -B build-asan $(GENERATOR) -DISSUE_SANITIZE=ON -DISSUE_BENCH=OFF
	cmake --build build-asan -j $(JOBS)
	ctest --test-dir build-asan --output-on-failure -j $(JOBS)

fuzz: deps
	@test -f build-fuzz/build.ninja || cmake -S . -B build-fuzz $(GENERATOR) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DISSUE_FUZZ=ON -DISSUE_TESTS=OFF -DISSUE_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS)
	sh tools/run-fuzzers.sh build-fuzz 20

bench: all
	sh tools/run-benchmarks.sh $(BUILD)

docs: all
	cmake --build $(BUILD) --target docs

clean:
	rm -rf build build-asan build-fuzz
