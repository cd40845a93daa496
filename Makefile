# The two commands: `make play` runs the game, `make test` builds and passes the tests.
BUILD ?= build
JOBS ?= $(shell nproc)
# WERROR=ON turns warnings into errors (CI does).
WERROR ?= OFF

.PHONY: all deps configure build test unit-test sanitize-test bench clean fuzz drills

all: build

# xvfb too: the widget screenshot test in the suite draws in a real window under Xvfb.
deps:
	@tools/install_deps.sh native window

# compile_commands.json is linked at the root for editors and clang tools.
configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLOOP_WERROR=$(WERROR) > /dev/null
	@ln -sfn $(BUILD)/compile_commands.json compile_commands.json

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Every test: unit and scenario tests (with the short drills), the window under Xvfb and the
# page in headless Chromium; one line per stage, the details in build/logs/.
test:
	@tools/stage.sh "packages" -- tools/install_deps.sh native window web browser
	@tools/stage.sh "configure" -- cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLOOP_WERROR=$(WERROR)
	@ln -sfn $(BUILD)/compile_commands.json compile_commands.json
	@tools/stage.sh "build" -- cmake --build $(BUILD) -j $(JOBS)
	@tools/stage.sh "unit and scenario tests" --summary 'tests passed' -- \
	  ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	@tools/stage.sh "window test" --summary 'passed' -- $(MAKE) --no-print-directory window-test
	@tools/stage.sh "browser test" --summary 'passed' -- $(MAKE) --no-print-directory browser-test

# The unit and scenario tests alone.
unit-test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The unit and scenario tests built once more with ASan and UBSan (stopping at the first
# finding) and warnings as errors, in build-san/.
SAN_BUILD ?= build-san
sanitize-test: deps
	@tools/stage.sh "sanitized configure" -- cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DGLOOP_SANITIZE=ON -DGLOOP_WERROR=ON -DGLOOP_BENCH=OFF
	@tools/stage.sh "sanitized build" -- cmake --build $(SAN_BUILD) -j $(JOBS)
	@tools/stage.sh "sanitized tests" --summary 'tests passed' -- \
	  ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS)

# libFuzzer on every reader of outside input, FUZZ_SECONDS each (clang, ASan, UBSan).
FUZZ_SECONDS ?= 180
fuzz:
	@tools/install_deps.sh fuzz
	@JOBS=$(JOBS) tools/run_fuzz.sh $(FUZZ_SECONDS)

# The full drills: 1,000 kills of a process writing the store, a million frames of random
# ten-finger input on every game scene.
drills: configure
	@cmake --build $(BUILD) -j $(JOBS) --target gloop_kill_drill gloop_soak_drill > /dev/null
	@$(BUILD)/tests/drills/gloop_kill_drill --kills 1000
	@$(BUILD)/tests/drills/gloop_soak_drill --frames 1000000

BENCHES = cloth deform lattice levels paint maker
bench: configure
	@cmake --build $(BUILD) -j $(JOBS) $(addprefix --target gloop_bench_,$(BENCHES))
	@for b in $(BENCHES); do $(BUILD)/bench/$$b/gloop_bench_$$b --benchmark_min_time=0.2 || exit 1; done

clean:
	rm -rf $(BUILD)

# ---- window and web builds ------------------------------------------------------------------
WEB_BUILD ?= build-web
PORT ?= 8080

.PHONY: play web serve browser-test window-test

# The game in a native window, from its splash; without a display say so once and point at the
# web build.
play:
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "make play: no display on this machine (DISPLAY is not set); run 'make serve' and open the page in a browser instead"; \
	  exit 0; fi; \
	$(MAKE) --no-print-directory configure && \
	cmake --build $(BUILD) -j $(JOBS) --target gloop && \
	$(BUILD)/app/gloop

# The servable site in dist/web: the page, the program with the first scenes' files packed,
# the other asset files, the manifest, the icons and the service worker.
web:
	@tools/install_deps.sh native web
	@emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-fexceptions > /dev/null
	@cmake --build $(WEB_BUILD) -j $(JOBS) --target gloop_page
	@python3 tools/package_web.py $(WEB_BUILD)/app dist/web

# LAN=1 serves on every interface so that a phone on the same network can open the page.
serve: web
	@node tools/serve_web.mjs dist/web --port $(PORT) $(if $(LAN),--host 0.0.0.0)

browser-test: web
	@tools/install_deps.sh browser
	@cd tests/browser && npm ci --no-audit --no-fund --silent
	@node tests/browser/slime_test.mjs dist/web
	@node tests/browser/shop_test.mjs dist/web
	@node tests/browser/levels_test.mjs dist/web
	@node tests/browser/drawing_test.mjs dist/web
	@node tests/browser/game_test.mjs dist/web

window-test: configure
	@tools/install_deps.sh window
	@cmake --build $(BUILD) -j $(JOBS) --target gloop
	@tests/window/run_window_test.sh $(BUILD)/app/gloop
	@tests/window/run_drawing_window_test.sh $(BUILD)/app/gloop
