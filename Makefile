# Two entry points for a fresh Debian machine:
#   make run   - install what is missing, build, run the game (beside the local publisher
#                API server; API_SERVER=0 runs the game alone)
#   make test  - install what is missing, build, run every test
BUILD_DIR ?= build
ASAN_DIR  ?= build-asan
JOBS      ?= $(shell nproc)
CMAKE_ARGS ?=
WINDOW_TESTS := GlRendererTest|WindowRunTest|InTheWindow
# Runs that take most of a core-minute even without the sanitizers' slowdown; a shorter
# run of the same rules stays in the sanitized suite.
SLOW_TESTS := AutoplayAcceptanceTest.TheBotWinsAllTheLevelScenes
API_SERVER ?= 1
PREFIX ?= /usr/local
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60

.PHONY: setup build run test install sanitize fuzz bench clean

setup:
	@bash scripts/setup.sh

build: setup
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS) > /dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@API_SERVER=$(API_SERVER) bash scripts/run.sh $(BUILD_DIR)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The game, the API server and the content under $(PREFIX) (bin/, share/cuberun/).
install: build
	@cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# The whole test suite under AddressSanitizer + UndefinedBehaviorSanitizer.
sanitize: setup
	@cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DCUBERUN_SANITIZE=ON > /dev/null
	@cmake --build $(ASAN_DIR) -j $(JOBS)
	@cd $(ASAN_DIR) && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(JOBS) -E '$(WINDOW_TESTS)|$(SLOW_TESTS)'
	@# The window tests load the system's X, D-Bus and GL driver libraries, which keep
	@# allocations past exit from code LeakSanitizer cannot even name (unloaded drivers):
	@# they run with every other check on and leak detection off.
	@cd $(ASAN_DIR) && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS) -R '$(WINDOW_TESTS)'

bench: build
	@for b in $(BUILD_DIR)/bench/bench_*; do echo "== $$b"; $$b; done

# The libFuzzer targets (fuzz/*_fuzz.cpp), built with clang, each run for FUZZ_SECONDS on a
# copy of its seed corpus fuzz/corpus/<name>/ (new inputs stay in $(FUZZ_DIR)/corpus/).
# Not part of `make test`.
fuzz:
	@bash scripts/setup.sh fuzz
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCUBERUN_FUZZ=ON > /dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets
	@set -e; for target in $(FUZZ_DIR)/fuzz/*_fuzz; do \
	  name=$$(basename $$target _fuzz); \
	  seeds=fuzz/corpus/$$name; [ -d $$seeds ] || seeds=; \
	  mkdir -p $(FUZZ_DIR)/corpus/$$name $(FUZZ_DIR)/artifacts; \
	  echo "fuzz: $$name for $(FUZZ_SECONDS) s"; \
	  $$target -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_DIR)/artifacts/$$name- $(FUZZ_DIR)/corpus/$$name $$seeds; \
	done

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(FUZZ_DIR)
