# Two commands: `make run` starts the reader, `make test` builds and runs every test.
# Both install what they need on a fresh Debian machine first (scripts/ensure-deps).
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test build deps bench fuzz clean

run: build
	./$(BUILD)/reader

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@scripts/ensure-deps

bench: build
	@scripts/ensure-deps bench
	./$(BUILD)/bench/bench_vs_less ../shared/bench/block-1100.txt

fuzz: build
	scripts/fuzz-long

clean:
	rm -rf $(BUILD)
