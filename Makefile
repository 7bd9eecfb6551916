# Tavrin: every target installs what is missing first (scripts/setup), then configures and builds.
BUILD       ?= build
ASAN_BUILD  ?= build-asan
TSAN_BUILD  ?= build-tsan
FUZZ_BUILD  ?= build-fuzz
FUZZ_SECONDS ?= 60
# How long make test lets each fuzzer run on the recorded corpus.
FUZZ_CHECK_SECONDS ?= 20
FUZZERS     ?=
CMAKE_FLAGS ?=

.PHONY: all setup configure build run install test bench asan tsan fuzz-build fuzz format clean

all: build

setup:
	scripts/setup

configure: setup
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD)

# Without a client id the build talks to the demo world: run-tavrin starts it beside Tavrin and
# stops it when Tavrin exits. The browser hands the sign-in back through tavrin:// addresses:
# this build claims them first.
run: build
	scripts/register-url-handler $(BUILD)/Tavrin/Tavrin
	scripts/run-tavrin $(BUILD)

# Into PREFIX (default /usr/local): the program, its libraries, the desktop entry and the icon.
install: build
	cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))
	-command -v xdg-mime >/dev/null 2>&1 && xdg-mime default tavrin.desktop x-scheme-handler/tavrin

# The suite, then the fuzz targets built with clang (they and the libraries they use only) and
# run briefly: a clang-only break in those or a fuzz finding fails the tests as well.
test: build fuzz-build
	scripts/run-tests $(BUILD)
	scripts/run-fuzz $(FUZZ_BUILD) $(FUZZ_CHECK_SECONDS)

bench: build
	scripts/run-bench $(BUILD)

# The leak checker unwinds slowly: Qt keeps no frame pointers, and with two frames a stack
# never reaches the suppressed media backend.
asan: setup
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DTAVRIN_SANITIZE=address,undefined -DTAVRIN_BUILD_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		scripts/run-tests $(ASAN_BUILD)

tsan: setup
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DTAVRIN_SANITIZE=thread -DTAVRIN_BUILD_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(TSAN_BUILD)
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$(CURDIR)/scripts/tsan.supp \
		scripts/run-tests $(TSAN_BUILD) -L 'basalt|store'

fuzz-build: setup
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DTAVRIN_BUILD_FUZZ=ON -DTAVRIN_BUILD_TESTS=OFF -DTAVRIN_BUILD_BENCH=OFF \
		-DTAVRIN_SANITIZE=address,undefined $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) --target fuzzers

fuzz: fuzz-build
	scripts/run-fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZERS)

format:
	find Basalt Threadwork Tavrin demo tests bench fuzz \( -name '*.h' -o -name '*.cpp' \) -print0 | \
		xargs -0 clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
