# Thin wrapper over CMake. `make demo` and `make test` are the two README commands.
BUILD      ?= build
SAN_BUILD  ?= build-san
JOBS       ?= $(shell nproc)

.PHONY: setup build build-san test test-fast demo bench format

setup:
	@scripts/setup.sh

build: setup
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWERROR=ON
	cmake --build $(BUILD) -j $(JOBS)

build-san: setup
	CC=clang CXX=clang++ cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DSANITIZE=ON -DFUZZ=ON -DWERROR=ON
	cmake --build $(SAN_BUILD) -j $(JOBS)

# Every test, first on the optimised build, then under ASan and UBSan (with the fuzz runs).
test: build build-san
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS)

test-fast: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

demo: build
	scripts/demo.sh $(BUILD)

bench: build
	scripts/bench.sh $(BUILD)

format:
	find compressor list-runner label-printer -name '*.cpp' -o -name '*.h' | xargs clang-format -i
