# Two commands: `make run` starts the reader, `make test` builds and runs every test.
# Each first installs the system packages it needs on a fresh Debian machine
# (scripts/ensure-deps SET): `make run` only what builds and runs build/reader, `make test`
# everything the tests need. A new build directory made by `make run` builds neither the web
# viewer nor the tests; `make test` and `make web` turn them on.
# `make install` puts tavrin, its man page and the manual's reader under PREFIX (in DESTDIR
# when given), and the viewers for other processors that this build made (`make cross`, `make
# test`) in PREFIX/lib/tavrin; `make uninstall` removes exactly those files. The installed tavrin is stripped
# of its symbols and debug information (the manual's reader already is, as every made reader).
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
DESTDIR ?=
BIN_DIR = $(DESTDIR)$(PREFIX)/bin
MAN_DIR = $(DESTDIR)$(PREFIX)/share/man/man1
# The viewers for other processors, which the installed tavrin finds beside it (../lib/tavrin)
VIEWER_DIR = $(DESTDIR)$(PREFIX)/lib/tavrin
CMAKE_CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
# A build directory that builds the web viewer is left as it is; another one is turned to it.
CONFIGURE_WEB = grep -qx 'TAVRIN_WEB:BOOL=ON' $(BUILD)/CMakeCache.txt 2>/dev/null || \
  $(CMAKE_CONFIGURE) -DTAVRIN_WEB=ON $$([ -f $(BUILD)/CMakeCache.txt ] || echo -DTAVRIN_TESTS=OFF -DTAVRIN_CROSS=OFF) >/dev/null

.PHONY: run test build reader configure deps deps-reader deps-web deps-cross install uninstall bench fuzz clean

run: reader
	./$(BUILD)/reader

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

build: deps
	$(CMAKE_CONFIGURE) -DTAVRIN_WEB=ON -DTAVRIN_TESTS=ON -DTAVRIN_CROSS=ON -DTAVRIN_WINDOWS=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# Only what the reader needs: the viewer, the generator and the reader with the manual, none
# of the test builds.
reader: configure
	cmake --build $(BUILD) -j $(JOBS) --target manual_reader tavrin

# A build directory that is already there keeps what it builds.
configure: deps-reader
	@[ -f $(BUILD)/CMakeCache.txt ] || $(CMAKE_CONFIGURE) -DTAVRIN_WEB=OFF -DTAVRIN_TESTS=OFF -DTAVRIN_CROSS=OFF >/dev/null

# The package sets, one for each kind of build (scripts/ensure-deps --list SET names them).
deps:
	@scripts/ensure-deps test
deps-reader:
	@scripts/ensure-deps reader
deps-web:
	@scripts/ensure-deps web
deps-cross:
	@scripts/ensure-deps cross

# The installed tavrin makes readers for every target, the web page too.
install: deps-web
	@$(CONFIGURE_WEB)
	cmake --build $(BUILD) -j $(JOBS) --target manual_reader tavrin
	install -d "$(BIN_DIR)" "$(MAN_DIR)"
	install -s -m 755 $(BUILD)/tavrin "$(BIN_DIR)/tavrin"
	install -m 755 $(BUILD)/reader "$(BIN_DIR)/tavrin-manual"
	install -m 644 docs/tavrin.1 "$(MAN_DIR)/tavrin.1"
	@for viewer in $(BUILD)/lib/tavrin/viewer-*; do \
	  [ -f "$$viewer" ] || continue; \
	  install -d "$(VIEWER_DIR)" && install -m 755 "$$viewer" "$(VIEWER_DIR)/" && echo "installed $$viewer"; \
	done

uninstall:
	rm -f "$(BIN_DIR)/tavrin" "$(BIN_DIR)/tavrin-manual" "$(MAN_DIR)/tavrin.1"
	rm -f "$(VIEWER_DIR)"/viewer-linux-*
	rmdir "$(VIEWER_DIR)" 2>/dev/null || true

bench: build
	@scripts/ensure-deps bench
	./$(BUILD)/bench/bench_vs_less ../shared/bench/block-1100.txt

fuzz: build
	scripts/fuzz-long

# The readers for Linux on other processors, made with Debian's cross compilers:
# build/arm64/reader and build/riscv64/reader (the manual), and their viewers in
# build/lib/tavrin, where build/tavrin finds them for --target linux-arm64 and linux-riscv64.
.PHONY: cross
cross: deps-cross configure
	$(CMAKE_CONFIGURE) -DTAVRIN_CROSS=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target cross_readers
	@ls -l $(BUILD)/arm64/reader $(BUILD)/riscv64/reader

# The reader as a DOS program: build/dos/READER.COM (the manual) and build/dos/VIEWER.COM.
.PHONY: dos
dos: configure
	cmake --build $(BUILD) -j $(JOBS) --target dos_reader dos_viewer
	@ls -l $(BUILD)/dos/READER.COM

# The reader for Windows: build/windows/reader.exe (the manual) and build/windows/viewer.exe,
# built by mingw-w64 (in the test set of scripts/ensure-deps).
.PHONY: windows
windows: deps
	@grep -qx 'TAVRIN_WINDOWS:BOOL=ON' $(BUILD)/CMakeCache.txt 2>/dev/null || \
	  $(CMAKE_CONFIGURE) -DTAVRIN_WINDOWS=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target windows_reader
	@ls -l $(BUILD)/windows/reader.exe

# The reader as one web page: build/web/reader.html (the manual). `make bench-web` gives its
# figures in headless Chromium and screenshots in $(BUILD)/web/shots.
.PHONY: web bench-web
web: deps-web
	@$(CONFIGURE_WEB)
	cmake --build $(BUILD) -j $(JOBS) --target web_reader
	@ls -l $(BUILD)/web/reader.html

bench-web: web
	@scripts/ensure-deps screenshot
	cmake --build $(BUILD) -j $(JOBS) --target tavrin
	/usr/bin/python3 bench/web_bench.py $(BUILD)/web/reader.html $(BUILD)/web/shots $(BUILD)/tavrin

clean:
	rm -rf $(BUILD)
