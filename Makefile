# Two entry points for a fresh machine:
#   make run   installs what is missing, builds and starts the game
#   make test  installs what is missing, builds and runs every test headless
.PHONY: run test deps build build-release bench asan clean

PRESET ?= dev

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET)

build-release: deps
	cmake --preset release
	cmake --build --preset release

# Without a display (a server, CI) the game runs on a virtual X server.
run: build-release
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then ./build/release/zelvaro; \
	else xvfb-run -a -s "-screen 0 1920x1080x24" ./build/release/zelvaro; fi

test: build
	QT_QPA_PLATFORM=offscreen ctest --preset $(PRESET)

asan:
	$(MAKE) test PRESET=asan

bench: build-release
	QT_QPA_PLATFORM=offscreen ./build/release/bench/bench_countdown
	QT_QPA_PLATFORM=offscreen ./build/release/bench/bench_startup

clean:
	rm -rf build
