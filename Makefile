# Front door: make, make run, make run-siteapp, make web, make test, make test-fresh, make bench,
# make docs, make install, make uninstall, make package, make artpack, make fuzz-long.
JOBS ?= $(shell nproc)
# Tests mostly wait (on programs in pseudo-terminals, timers, peers), so a small machine runs
# at least four at once: on two cores that halves the suite's time.
TEST_JOBS ?= $(shell n=$$(nproc); [ $$n -ge 4 ] && echo $$n || echo 4)
BUILD := build
PREFIX ?= /usr/local
DEPS := sh tools/ensure-deps.sh
# Ninja where there is one (tools/ensure-deps.sh installs it on Debian), else make. Asked by the
# shell as each cmake line runs, after ensure-deps.sh has had its say (make would expand a
# $(shell) before the recipe's first line), and read by CMake for a new build tree only: an
# existing tree keeps the generator it was made with.
GENERATOR_ENV = CMAKE_GENERATOR="$$(command -v ninja >/dev/null 2>&1 && echo Ninja || echo 'Unix Makefiles')"
CMAKE = $(GENERATOR_ENV) cmake
# Every target runs CMake, which finds again whatever an earlier run did not (a library that
# ensure-deps.sh installed since) and leaves the rest as it was. A new tree from plain `make`
# holds the programs only, so that the build group is all it needs; the initial cache never
# overrides a tree's settings, so a tree that `make test` set up keeps its tests.
CONFIGURE = $(CMAKE) -S . -B $(BUILD) -C tools/programs-only.cmake >/dev/null
CONFIGURE_FULL = $(CMAKE) -S . -B $(BUILD) -DISSUE_TESTS=ON -DISSUE_BENCH=ON >/dev/null

WEB_BUILD := build-web
WEB_TESTS := tests/web
# Debian's emcc runs its JavaScript optimiser under node, which must find Debian's acorn there.
WEB_NODE_PATH := /usr/share/nodejs

# The build trees are shared between targets: one target at a time, each building with -j.
.NOTPARALLEL:
.PHONY: all build-full run run-siteapp web test test-fast test-asan test-web test-reader format-check include-graph fuzz fuzz-long \
	test-fresh bench docs install uninstall package artpack clean

all:
	@$(DEPS) build
	@$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS)

build-full:
	@$(DEPS) build test web
	@$(CONFIGURE_FULL)
	cmake --build $(BUILD) -j $(JOBS)

run: all
	./$(BUILD)/issueview

run-siteapp: all
	./$(BUILD)/siteapp

# build/web/: index.html (the issue) and siteapp.html (the form), compiled to WebAssembly with the
# native build's content tool making the content.
web:
	@$(DEPS) build web
	@$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS)
	@NODE_PATH=$(WEB_NODE_PATH) $(GENERATOR_ENV) emcmake cmake -S . -B $(WEB_BUILD) \
	  -DCMAKE_BUILD_TYPE=Release -DCONTENT_TOOL=$(CURDIR)/$(BUILD)/tools/content/content_tool \
	  -DISSUE_WEB_DIR=$(CURDIR)/$(BUILD)/web >/dev/null
	NODE_PATH=$(WEB_NODE_PATH) cmake --build $(WEB_BUILD) -j $(JOBS)

# Everything CI checks: the C++ files as .clang-format lays them out, the include graph by room,
# the tests in a normal build, again under ASan+UBSan, a short fuzz run, the web pages in headless
# Chromium and Firefox ESR and with the Orca screen reader.
test: format-check include-graph test-fast test-asan fuzz test-web

format-check:
	@$(DEPS) test
	@sh tools/check-format.sh

# The check on its own small tree, then on this one, whose targets CMake tells once configured.
include-graph:
	@$(DEPS) build test web
	@$(CONFIGURE_FULL)
	@python3 tools/check-include-graph-test.py
	python3 tools/check-include-graph.py . $(BUILD)

test-fast: build-full
	ctest --test-dir $(BUILD) --output-on-failure -j $(TEST_JOBS)

test-asan:
	@$(DEPS) build test web
	@$(CMAKE) -S . -B build-asan -DISSUE_SANITIZE=ON -DISSUE_TESTS=ON -DISSUE_BENCH=OFF >/dev/null
	cmake --build build-asan -j $(JOBS)
	ctest --test-dir build-asan --output-on-failure -j $(TEST_JOBS)

# puppeteer-core from the lockfile, without the browser it would download: Debian's chromium runs.
$(WEB_TESTS)/node_modules/.installed: $(WEB_TESTS)/package-lock.json
	@$(DEPS) web
	cd $(WEB_TESTS) && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund
	touch $@

# The browser tests, in Chromium and then in Firefox ESR.
# Files side by side as node would on a larger machine (one per core but one), two at least:
# a browser test mostly waits on the page.
WEB_TEST_CONCURRENCY ?= $(shell n=$$(nproc); [ $$n -ge 3 ] && echo $$((n - 1)) || echo 2)
WEB_TEST_FILES = web_test page_test reader_test speech_test static_test hosting_test zoom_test page_codes_test page_keys_test page_screen_test page_reader_test page_file_test web_console_test
WEB_TEST_RUN = WEB_PAGES_DIR=$(BUILD)/web CONTENT_TOOL=$(BUILD)/tools/content/content_tool SCREEN_REPLAY=$(BUILD)/tests/web_screen_replay KEY_TABLE=$(BUILD)/tests/web_key_table node --test --test-concurrency=$(WEB_TEST_CONCURRENCY) $(WEB_TEST_FILES:%=$(WEB_TESTS)/%.mjs)
# Then the Orca screen reader walking both pages in Firefox ESR with real keys
# (tools/orca_walk.py), skipped with a message where the machine cannot run Orca and Firefox;
# make test-reader alone. The walk ends itself within ORCA_WALK_SECONDS and reports where it
# was; the outer bound is only for a walk that cannot, and then its step log is printed.
ORCA_WALK_SECONDS ?= 360
READER_WALK = ORCA_WALK_SECONDS=$(ORCA_WALK_SECONDS) ORCA_WALK_STEPS=$(BUILD)/orca-walk-steps.txt \
  timeout -k 10 $$(($(ORCA_WALK_SECONDS) + 60)) /usr/bin/python3 tools/orca_walk.py $(BUILD)/web
READER_WALK_CUT = if [ $$status = 124 ] || [ $$status = 137 ]; then \
  echo "orca-walk: cut by the outer bound; its steps:"; cat $(BUILD)/orca-walk-steps.txt; fi
test-web: build-full web $(WEB_TESTS)/node_modules/.installed
	@$(DEPS) reader
	WEB_BROWSER=chromium $(WEB_TEST_RUN)
	WEB_BROWSER=firefox $(WEB_TEST_RUN)
	@status=0; $(READER_WALK) >$(BUILD)/orca-walk.txt 2>&1 || status=$$?; \
	  if [ $$status = 77 ]; then grep 'skipped' $(BUILD)/orca-walk.txt; \
	  elif [ $$status != 0 ]; then cat $(BUILD)/orca-walk.txt; $(READER_WALK_CUT); exit $$status; \
	  else tail -1 $(BUILD)/orca-walk.txt; fi

test-reader: web
	@$(DEPS) reader
	@status=0; $(READER_WALK) || status=$$?; $(READER_WALK_CUT); exit $$status

# The fuzz targets in a tree of their own, everything in it compiled with the fuzzer's
# instrumentation (clang). `make fuzz`: each target from its corpus in fuzz/corpus/ with a fixed
# seed and number of runs, a few seconds each, the same run on any machine at any load.
# `make fuzz-long`: a campaign with a random seed, FUZZ_SECONDS per target (default 600) on
# FUZZ_JOBS cores (default 1), that keeps what it finds in build-fuzz/fuzz-long/ for the next
# one (`sh fuzz/make-corpus.sh build-fuzz build-fuzz/fuzz-long/*` merges it into fuzz/corpus/).
FUZZ_SECONDS ?= 600
FUZZ_JOBS ?= 1
FUZZ_CONFIGURE = @$(DEPS) build test && CC=clang CXX=clang++ $(CMAKE) -S . -B build-fuzz -DISSUE_FUZZ=ON \
	-DISSUE_TESTS=OFF -DISSUE_BENCH=OFF >/dev/null
fuzz:
	$(FUZZ_CONFIGURE)
	cmake --build build-fuzz -j $(JOBS) --target fuzzers
	sh tools/run-fuzzers.sh smoke build-fuzz

fuzz-long:
	$(FUZZ_CONFIGURE)
	cmake --build build-fuzz -j $(JOBS) --target fuzzers
	sh tools/run-fuzzers.sh long build-fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS)

# The README's promise on machines that have nothing: bare Debian 12 systems made with
# debootstrap, the README's set-up line and both commands, as root and as a user with sudo.
test-fresh:
	@$(DEPS) fresh
	sh tools/test-fresh.sh

bench: build-full web $(WEB_TESTS)/node_modules/.installed
	sh tools/run-benchmarks.sh $(BUILD)
	WEB_BROWSER=chromium WEB_PAGES_DIR=$(BUILD)/web node bench/web_bench.mjs
	WEB_BROWSER=firefox WEB_PAGES_DIR=$(BUILD)/web node bench/web_bench.mjs

docs:
	@$(DEPS) build art
	@$(CONFIGURE)
	cmake --build $(BUILD) --target docs

# The programs, their man pages and the README under PREFIX (DESTDIR honoured). What went in is
# kept per prefix under build/installed/, which `make uninstall` with the same PREFIX reads.
install:
	@$(DEPS) build man
	@$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS)
	@DESTDIR="$(DESTDIR)" sh tools/install.sh install $(BUILD) "$(PREFIX)"

uninstall:
	@DESTDIR="$(DESTDIR)" sh tools/install.sh uninstall $(BUILD) "$(PREFIX)"

# The Debian package and the source tarball, from a build of the programs alone with Debian's
# own compiler and linker flags (optimisation, hardening); every time in them the last commit's.
package:
	@$(DEPS) build package
	@sh tools/configure-package.sh build-package
	cmake --build build-package -j $(JOBS)
	cd build-package && cpack -G DEB && cpack --config CPackSourceConfig.cmake
	@ls build-package/*.deb build-package/*.tar.gz

artpack:
	@$(DEPS) build art
	@$(CONFIGURE)
	cmake --build $(BUILD) --target artpack

clean:
	rm -rf build build-asan build-fuzz build-package build-web $(WEB_TESTS)/node_modules
