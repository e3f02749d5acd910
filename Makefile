# Two commands get a newcomer from clone to sound: `make demo` and `make test`.

BUILD_DIR ?= build/release
BUILD_TYPE ?= Release
JOBS ?= $(shell nproc)
DEMO_DIR := demo-out

# Build directories sit at the same depth, so ccache shares JUCE's objects between them.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true

CMAKE_FLAGS ?=

.PHONY: all deps build test demo install bench fuzz clean

all: build

deps:
	@tools/install-deps.sh

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

build: deps $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j$(JOBS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j$(JOBS)

install: build
	cmake -E make_directory $(HOME)/.vst3 $(HOME)/.lv2
	rm -rf "$(HOME)/.vst3/Ondrel Zivirovudo Effects.vst3" "$(HOME)/.lv2/Ondrel Zivirovudo Effects.lv2"
	cp -r "$(BUILD_DIR)/OndrelZivirovudoEffects_artefacts/$(BUILD_TYPE)/VST3/Ondrel Zivirovudo Effects.vst3" $(HOME)/.vst3/
	cp -r "$(BUILD_DIR)/OndrelZivirovudoEffects_artefacts/$(BUILD_TYPE)/LV2/Ondrel Zivirovudo Effects.lv2" $(HOME)/.lv2/

demo: install
	tools/make-demo.sh $(BUILD_DIR) $(DEMO_DIR)

# The fuzzers run one after the other, FUZZ_SECONDS each; not part of `make test`.
FUZZ_DIR ?= build/fuzz
FUZZ_SECONDS ?= 600
FUZZ_FLAGS := -fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer

fuzz:
	@tools/install-deps.sh --with-fuzz
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DONDREL_BUILD_FUZZ=ON \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
		"-DCMAKE_C_FLAGS=$(FUZZ_FLAGS)" "-DCMAKE_CXX_FLAGS=$(FUZZ_FLAGS)"
	cmake --build $(FUZZ_DIR) -j$(JOBS) --target ondrel_fuzz_state ondrel_fuzz_midi
	tests/fuzz/run-fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

clean:
	rm -rf build $(DEMO_DIR)
