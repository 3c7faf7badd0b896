# Thin wrapper over CMake. `make` alone lists the targets; `make demo` and `make test` are the
# README's two commands.
BUILD         ?= build
SAN_BUILD     ?= build-san
RELEASE_BUILD ?= build-release
JOBS          ?= $(shell nproc)
PREFIX        ?= /usr/local

# What the demo runs, and nothing else is built for it.
DEMO_PROGRAMS := kwendar tovrik tarvin tarvin-render tarvin-batch
DEMO_LOG      := $(BUILD)/demo-build.log

CONFIGURE := cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWERROR=ON

comma := ,
empty :=
space := $(empty) $(empty)

.DEFAULT_GOAL := help
.PHONY: help setup demo build build-san test test-fast bench release install package format

help: ## this list
	@echo "make TARGET [VARIABLE=value]..., the targets:"
	@sed -n 's/^\([a-z-]*\):.*## \(.*\)/  \1\t\2/p' $(MAKEFILE_LIST) | expand -t 14
	@echo "The variables: BUILD=$(BUILD) SAN_BUILD=$(SAN_BUILD) RELEASE_BUILD=$(RELEASE_BUILD)"
	@echo "  JOBS=$(JOBS) PREFIX=$(PREFIX)"

setup: ## install the Debian packages that are missing (as root)
	@scripts/setup.sh

demo: setup ## build only the programs, then run each on its embedded samples
	@mkdir -p $(BUILD)
	@echo "Building $(subst $(space),$(comma)$(space),$(DEMO_PROGRAMS)) (log: $(DEMO_LOG))..."
	@{ $(CONFIGURE) && cmake --build $(BUILD) -j $(JOBS) --target $(DEMO_PROGRAMS); } \
	  > $(DEMO_LOG) 2>&1 || { tail -n 40 $(DEMO_LOG); \
	  echo "make demo: the build failed; the whole log is $(DEMO_LOG)" >&2; exit 1; }
	@scripts/demo.sh $(BUILD)

build: setup ## everything with its tests, optimised, warnings as errors, in BUILD
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS)

build-san: setup ## everything with clang, ASan, UBSan and fuzz targets, in SAN_BUILD
	CC=clang CXX=clang++ cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DSANITIZE=ON -DFUZZ=ON -DWERROR=ON
	cmake --build $(SAN_BUILD) -j $(JOBS)

test: build build-san ## every test in BUILD, then under the sanitizers with fuzzing
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS)

test-fast: build ## the tests of BUILD only
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: setup ## build with the benchmarks and run them, programs against peers
	$(CONFIGURE) -DBENCHMARKS=ON
	cmake --build $(BUILD) -j $(JOBS)
	scripts/bench.sh $(BUILD)

release: setup ## the programs alone, as a packager builds them, in RELEASE_BUILD
	cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
	cmake --build $(RELEASE_BUILD) -j $(JOBS)

install: release ## the programs and their manual pages into PREFIX (and DESTDIR)
	cmake --install $(RELEASE_BUILD) --prefix $(PREFIX)

package: setup ## the Debian package (dpkg-buildpackage, with the logic's tests), in RELEASE_BUILD
	scripts/package.sh $(RELEASE_BUILD) -j$(JOBS)

format: ## clang-format every C++ file
	find compressor list-runner label-printer testing packaging -name '*.cpp' -o -name '*.h' \
	  | xargs clang-format -i
