# Front door: make, make run, make run-siteapp, make web, make test, make bench, make docs.
JOBS ?= $(shell nproc)
GENERATOR := -G Ninja
BUILD := build
WEB_BUILD := build-web
WEB_TESTS := tests/web
# Debian's emcc runs its JavaScript optimiser under node, which must find Debian's acorn there.
WEB_NODE_PATH := /usr/share/nodejs

.PHONY: all deps configure run run-siteapp web test test-fast test-asan test-web fuzz bench docs clean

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

# build/web/: index.html (the issue) and siteapp.html (the form), compiled to WebAssembly with the
# native build's content tool making the content.
web: all
	@test -f $(WEB_BUILD)/build.ninja || NODE_PATH=$(WEB_NODE_PATH) emcmake cmake -S . -B $(WEB_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DCONTENT_TOOL=$(CURDIR)/$(BUILD)/tools/content/content_tool -DISSUE_WEB_DIR=$(CURDIR)/$(BUILD)/web
	NODE_PATH=$(WEB_NODE_PATH) cmake --build $(WEB_BUILD) -j $(JOBS)

# Everything CI checks: the tests in a normal build, again under ASan+UBSan, a short fuzz run, and
# the web pages in headless Chromium.
test: test-fast test-asan fuzz test-web

test-fast: all
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-asan: deps
	@test -f build-asan/build.ninja || cmake -S . -B build-asan $(GENERATOR) -DISSUE_SANITIZE=ON -DISSUE_BENCH=OFF
	cmake --build build-asan -j $(JOBS)
	ctest --test-dir build-asan --output-on-failure -j $(JOBS)

# puppeteer-core from the lockfile, without the browser it would download: Debian's chromium runs.
$(WEB_TESTS)/node_modules/.installed: $(WEB_TESTS)/package-lock.json
	cd $(WEB_TESTS) && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund
	touch $@

test-web: web $(WEB_TESTS)/node_modules/.installed
	WEB_PAGES_DIR=$(BUILD)/web CONTENT_TOOL=$(BUILD)/tools/content/content_tool SCREEN_REPLAY=$(BUILD)/tests/web_screen_replay node --test $(WEB_TESTS)/web_test.mjs

fuzz: deps
	@test -f build-fuzz/build.ninja || cmake -S . -B build-fuzz $(GENERATOR) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DISSUE_FUZZ=ON -DISSUE_TESTS=OFF -DISSUE_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS)
	sh tools/run-fuzzers.sh build-fuzz 20

bench: all web $(WEB_TESTS)/node_modules/.installed
	sh tools/run-benchmarks.sh $(BUILD)
	WEB_PAGES_DIR=$(BUILD)/web node bench/web_bench.mjs

docs: all
	cmake --build $(BUILD) --target docs

clean:
	rm -rf build build-asan build-fuzz build-web $(WEB_TESTS)/node_modules
