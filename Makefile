# Two entry points for a fresh machine:
#   make run   installs what is missing, builds and starts the game
#   make test  installs what is missing, builds and runs every test headless
.PHONY: run test deps build build-release bench budgets asan package clean

PRESET ?= dev

# Without a display (a server, CI) the game and the benchmarks run on a
# virtual X server.
XRUN = $(if $(DISPLAY)$(WAYLAND_DISPLAY),,xvfb-run -a -s "-screen 0 1920x1080x24")
NO_DISPLAY_NOTE = No display: the game runs on a virtual X server (xvfb-run), where nobody sees it. Ctrl+C stops it.

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET)

build-release: deps
	cmake --preset release
	cmake --build --preset release

# Builds the game alone: the tests and benchmarks are not needed to play.
run: deps
	cmake --preset release
	cmake --build --preset release --target zelvaro
	$(if $(XRUN),@echo "$(NO_DISPLAY_NOTE)")
	$(XRUN) ./build/release/zelvaro

test: build
	QT_QPA_PLATFORM=offscreen ctest --preset $(PRESET)

asan:
	$(MAKE) test PRESET=asan

# One table: start-up and screen switches, each beside a bare Qt window.
budgets: build-release
	$(XRUN) ./build/release/bench/bench_budgets

bench: build-release
	$(XRUN) ./build/release/bench/bench_budgets
	$(XRUN) ./build/release/bench/bench_startup
	$(XRUN) ./build/release/bench/bench_countdown

# The Debian package, in build/package/.
package:
	@bash scripts/install-deps.sh --packaging
	cmake --preset package
	cmake --build --preset package
	cpack --preset package

clean:
	rm -rf build
