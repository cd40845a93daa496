# The two commands: `make play` runs the game, `make test` builds and passes the tests.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build test bench clean

all: build

deps:
	@tools/install_deps.sh native

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target gloop_bench
	@$(BUILD)/bench/gloop_bench --benchmark_min_time=0.2

clean:
	rm -rf $(BUILD)
