# SPDX-License-Identifier: GPL-3.0-or-later
# Two entry points for a fresh machine:
#   make run   installs what is missing, builds and starts the game
#   make test  installs what is missing, builds and runs every test headless
.PHONY: run test deps build build-release bench budgets asan fuzz lint package orca clean

PRESET ?= dev
# Most of the suite's time is spent waiting (for a lock's one-second timeout,
# for timers), not computing: two tests a CPU keep the CPUs busy.
TEST_JOBS ?= $(shell echo $$(( $$(nproc) * 2 )))
# How long `make fuzz` feeds each fuzzer, in seconds.
FUZZ_SECONDS ?= 60

# Without a display (a server, CI) the game and the benchmarks run on a
# virtual X server.
XRUN = $(if $(DISPLAY)$(WAYLAND_DISPLAY),,xvfb-run -a -s "-screen 0 1920x1080x24")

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
	@bash scripts/run-game.sh ./build/release/zelvaro

# Builds the test programs alone: no benchmark runs under ctest.
test: deps
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) --target zelvaro_tests
	QT_QPA_PLATFORM=offscreen ctest --preset $(PRESET) -j $(TEST_JOBS)

# The whole suite under the address, undefined-behaviour (float casts too) and
# leak sanitizers; builds the test programs only.
asan: deps
	cmake --preset asan
	cmake --build --preset asan --target zelvaro_tests
	QT_QPA_PLATFORM=offscreen ctest --preset asan -j $(TEST_JOBS)

# A short libFuzzer run over the age and leaderboard cell rules (clang).
fuzz:
	@bash scripts/install-deps.sh --fuzz
	cmake --preset fuzz
	cmake --build --preset fuzz
	mkdir -p build/fuzz/corpus
	./build/fuzz/fuzz/fuzz_lobby_rules -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
		-artifact_prefix=build/fuzz/ build/fuzz/corpus

# One table: start-up and screen switches, each beside a bare Qt window.
budgets: build-release
	$(XRUN) ./build/release/bench/bench_budgets

bench: build-release
	$(XRUN) ./build/release/bench/bench_budgets
	$(XRUN) ./build/release/bench/bench_countdown
	QT_QPA_PLATFORM=offscreen ./build/release/bench/bench_progress

# The formatting of every C++ file, and clang-tidy's bugprone, performance and analyzer
# checks over the game's sources (with the dev build's compile commands).
lint: build
	@bash scripts/install-deps.sh --lint
	bash scripts/lint.sh

# A quiz played by keyboard with the real screen reader, Orca, on the release
# game, on a private X server and buses (no display or sound card needed); it
# fails when a question is read twice or heard late, the score is not
# spoken, or zelvaro-progress's sentences are not read (tests/orca/quiz.sh).
# About a minute once built.
orca:
	@bash scripts/install-deps.sh --orca
	cmake --preset release
	cmake --build --preset release --target zelvaro zelvaro-progress
	bash tests/orca/quiz.sh build/release

# The Debian package, in build/package/.
package:
	@bash scripts/install-deps.sh --packaging
	cmake --preset package
	cmake --build --preset package
	cpack --preset package

clean:
	rm -rf build
