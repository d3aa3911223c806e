# Front door: make, make run, make run-siteapp, make web, make test, make bench, make docs,
# make install, make uninstall, make package, make artpack.
JOBS ?= $(shell nproc)
# Ninja where there is one (tools/ensure-deps.sh installs it on Debian), else make.
GENERATOR = $(if $(shell command -v ninja),-G Ninja,-G "Unix Makefiles")
BUILD := build
PREFIX ?= /usr/local
DEPS := sh tools/ensure-deps.sh
BUILDFLAGS := DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
# The programs alone build with only the build group; everything else adds its own groups.
CONFIGURE_PROGRAMS := -DCMAKE_BUILD_TYPE=RelWithDebInfo -DISSUE_TESTS=OFF -DISSUE_BENCH=OFF
CONFIGURE_FULL := -DCMAKE_BUILD_TYPE=RelWithDebInfo -DISSUE_TESTS=ON -DISSUE_BENCH=ON
# Where libansilove came only now, the build tree looks for it again.
RECHECK_ANSILOVE = ! grep -Eq '^(ANSILOVE_[A-Z_]*|PNG_LIBRARY_RELEASE|PNG_PNG_INCLUDE_DIR):[A-Z]*=.*NOTFOUND' $(BUILD)/CMakeCache.txt || \
	cmake -S . -B $(BUILD) >/dev/null

WEB_BUILD := build-web
WEB_TESTS := tests/web
# Debian's emcc runs its JavaScript optimiser under node, which must find Debian's acorn there.
WEB_NODE_PATH := /usr/share/nodejs

.PHONY: all configure configure-full build-full run run-siteapp web test test-fast test-asan \
	test-web fuzz bench docs install uninstall package artpack clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

# A new build tree holds the programs only; one that `make test` set up keeps its tests.
configure:
	@$(DEPS) build
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) $(GENERATOR) $(CONFIGURE_PROGRAMS)

configure-full:
	@$(DEPS) build test web
	@grep -q '^ISSUE_TESTS:BOOL=ON' $(BUILD)/CMakeCache.txt 2>/dev/null && \
	 grep -q '^ISSUE_BENCH:BOOL=ON' $(BUILD)/CMakeCache.txt || \
	 cmake -S . -B $(BUILD) $(GENERATOR) $(CONFIGURE_FULL)

build-full: configure-full
	cmake --build $(BUILD) -j $(JOBS)

run: all
	./$(BUILD)/issueview

run-siteapp: all
	./$(BUILD)/siteapp

# build/web/: index.html (the issue) and siteapp.html (the form), compiled to WebAssembly with the
# native build's content tool making the content.
web: configure
	@$(DEPS) build web
	@$(RECHECK_ANSILOVE)
	cmake --build $(BUILD) -j $(JOBS)
	@test -f $(WEB_BUILD)/CMakeCache.txt || NODE_PATH=$(WEB_NODE_PATH) emcmake cmake -S . -B $(WEB_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DCONTENT_TOOL=$(CURDIR)/$(BUILD)/tools/content/content_tool -DISSUE_WEB_DIR=$(CURDIR)/$(BUILD)/web
	NODE_PATH=$(WEB_NODE_PATH) cmake --build $(WEB_BUILD) -j $(JOBS)

# Everything CI checks: the tests in a normal build, again under ASan+UBSan, a short fuzz run, and
# the web pages in headless Chromium and Firefox ESR.
test: test-fast test-asan fuzz test-web

test-fast: build-full
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-asan:
	@$(DEPS) build test web
	@test -f build-asan/CMakeCache.txt || cmake -S . -B build-asan $(GENERATOR) -DISSUE_SANITIZE=ON -DISSUE_TESTS=ON -DISSUE_BENCH=OFF
	cmake --build build-asan -j $(JOBS)
	ctest --test-dir build-asan --output-on-failure -j $(JOBS)

# puppeteer-core from the lockfile, without the browser it would download: Debian's chromium runs.
$(WEB_TESTS)/node_modules/.installed: $(WEB_TESTS)/package-lock.json
	@$(DEPS) web
	cd $(WEB_TESTS) && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund
	touch $@

# The browser tests, in Chromium and then in Firefox ESR.
WEB_TEST_RUN = WEB_PAGES_DIR=$(BUILD)/web CONTENT_TOOL=$(BUILD)/tools/content/content_tool SCREEN_REPLAY=$(BUILD)/tests/web_screen_replay KEY_TABLE=$(BUILD)/tests/web_key_table node --test $(WEB_TESTS)/web_test.mjs $(WEB_TESTS)/page_test.mjs
test-web: build-full web $(WEB_TESTS)/node_modules/.installed
	WEB_BROWSER=chromium $(WEB_TEST_RUN)
	WEB_BROWSER=firefox $(WEB_TEST_RUN)

fuzz:
	@$(DEPS) build test
	@test -f build-fuzz/CMakeCache.txt || cmake -S . -B build-fuzz $(GENERATOR) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DISSUE_FUZZ=ON -DISSUE_TESTS=OFF -DISSUE_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS)
	sh tools/run-fuzzers.sh build-fuzz 20

bench: build-full web $(WEB_TESTS)/node_modules/.installed
	sh tools/run-benchmarks.sh $(BUILD)
	WEB_BROWSER=chromium WEB_PAGES_DIR=$(BUILD)/web node bench/web_bench.mjs
	WEB_BROWSER=firefox WEB_PAGES_DIR=$(BUILD)/web node bench/web_bench.mjs

docs: all
	@$(DEPS) art
	@$(RECHECK_ANSILOVE)
	cmake --build $(BUILD) --target docs

# The programs, their man pages and the README under PREFIX (DESTDIR honoured). What was
# installed is kept in build/installed-files.txt (DESTDIR included), which `make uninstall`
# removes.
install: all
	@$(DEPS) man
	@! grep -q '^SCDOC_PROGRAM:FILEPATH=.*NOTFOUND' $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS)
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"
	@sed 's|^|$(DESTDIR)|' $(BUILD)/install_manifest.txt >$(BUILD)/installed-files.txt

uninstall:
	@test -f $(BUILD)/installed-files.txt || { echo "Nothing installed from $(BUILD)"; exit 1; }
	@sh tools/uninstall.sh $(BUILD)/installed-files.txt
	@rm -f $(BUILD)/installed-files.txt

# The Debian package and the source tarball, from a build of the programs alone with Debian's
# own compiler and linker flags (optimisation, hardening).
package:
	@$(DEPS) build package
	@test -f build-package/CMakeCache.txt || cmake -S . -B build-package $(GENERATOR) \
	  -DCMAKE_BUILD_TYPE=None -DISSUE_TESTS=OFF -DISSUE_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS="$$($(BUILDFLAGS) CPPFLAGS) $$($(BUILDFLAGS) CXXFLAGS)" \
	  -DCMAKE_C_FLAGS="$$($(BUILDFLAGS) CPPFLAGS) $$($(BUILDFLAGS) CFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(BUILDFLAGS) LDFLAGS)"
	@cmake -S . -B build-package >/dev/null
	cmake --build build-package -j $(JOBS)
	cd build-package && cpack -G DEB && cpack --config CPackSourceConfig.cmake
	@ls build-package/*.deb build-package/*.tar.gz

artpack: all
	@$(DEPS) art
	@$(RECHECK_ANSILOVE)
	cmake --build $(BUILD) --target artpack

clean:
	rm -rf build build-asan build-fuzz build-package build-web $(WEB_TESTS)/node_modules
