# Two commands: `make run` starts the reader, `make test` builds and runs every test.
# Both install what they need on a fresh Debian machine first (scripts/ensure-deps).
# `make install` puts tavrin, its man page and the manual's reader under PREFIX (in DESTDIR
# when given); `make uninstall` removes exactly those files. The installed tavrin is stripped
# of its symbols and debug information (the manual's reader already is, as every made reader).
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
DESTDIR ?=
BIN_DIR = $(DESTDIR)$(PREFIX)/bin
MAN_DIR = $(DESTDIR)$(PREFIX)/share/man/man1

.PHONY: run test test-deps build reader configure deps install uninstall bench fuzz clean

run: reader
	./$(BUILD)/reader

test: test-deps build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# What only the tests need (the Windows reader's compiler and Wine), before the build that
# looks for them.
test-deps:
	@scripts/ensure-deps test

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# Only what the reader needs: the viewer, the generator and the reader with the manual, none
# of the test builds.
reader: configure
	cmake --build $(BUILD) -j $(JOBS) --target manual_reader tavrin

configure: deps
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

deps:
	@scripts/ensure-deps

install: reader
	install -d "$(BIN_DIR)" "$(MAN_DIR)"
	install -s -m 755 $(BUILD)/tavrin "$(BIN_DIR)/tavrin"
	install -m 755 $(BUILD)/reader "$(BIN_DIR)/tavrin-manual"
	install -m 644 docs/tavrin.1 "$(MAN_DIR)/tavrin.1"

uninstall:
	rm -f "$(BIN_DIR)/tavrin" "$(BIN_DIR)/tavrin-manual" "$(MAN_DIR)/tavrin.1"

bench: build
	@scripts/ensure-deps bench
	./$(BUILD)/bench/bench_vs_less ../shared/bench/block-1100.txt

fuzz: build
	scripts/fuzz-long

# The reader as a DOS program: build/dos/READER.COM (the manual) and build/dos/VIEWER.COM.
.PHONY: dos
dos: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target dos_reader dos_viewer
	@ls -l $(BUILD)/dos/READER.COM

# The reader for Windows: build/windows/reader.exe (the manual) and build/windows/viewer.exe,
# built by mingw-w64, which this installs first.
.PHONY: windows
windows: deps
	@scripts/ensure-deps test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target windows_reader
	@ls -l $(BUILD)/windows/reader.exe

# The reader as one web page: build/web/reader.html (the manual). `make bench-web` gives its
# figures in headless Chromium and screenshots in $(BUILD)/web/shots.
.PHONY: web bench-web
web: configure
	cmake --build $(BUILD) -j $(JOBS) --target web_reader
	@ls -l $(BUILD)/web/reader.html

bench-web: web
	@scripts/ensure-deps screenshot
	/usr/bin/python3 bench/web_bench.py $(BUILD)/web/reader.html $(BUILD)/web/shots

clean:
	rm -rf $(BUILD)
