# Two commands get a newcomer from clone to sound: `make demo` and `make test`.

BUILD_DIR ?= build/release
BUILD_TYPE ?= Release
JOBS ?= $(shell nproc)
DEMO_DIR := demo-out

# Build directories sit at the same depth, so ccache shares JUCE's objects between them.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true
# The tests and tools compile against precompiled headers, which ccache caches only with these.
export CCACHE_SLOPPINESS := pch_defines,time_macros

CMAKE_FLAGS ?=

.PHONY: all deps build test deb demo install windows windows-check windows-zip bench fuzz tsan asan clean

all: build

deps:
	@tools/install-deps.sh

# Configured every time: it takes a second when nothing changed, recovers from a configure that
# failed or was interrupted, and picks up a changed CMAKE_FLAGS.
build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j$(JOBS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j$(JOBS)

# The Debian package of the Release build, in $(BUILD_DIR)/package/.
deb: build
	cmake --build $(BUILD_DIR) --target deb

install: build
	cmake -E make_directory $(HOME)/.vst3 $(HOME)/.lv2
	rm -rf "$(HOME)/.vst3/Ondrel Zivirovudo Effects.vst3" "$(HOME)/.lv2/Ondrel Zivirovudo Effects.lv2"
	cp -r "$(BUILD_DIR)/OndrelZivirovudoEffects_artefacts/$(BUILD_TYPE)/VST3/Ondrel Zivirovudo Effects.vst3" $(HOME)/.vst3/
	cp -r "$(BUILD_DIR)/OndrelZivirovudoEffects_artefacts/$(BUILD_TYPE)/LV2/Ondrel Zivirovudo Effects.lv2" $(HOME)/.lv2/
	rm -rf "$(HOME)/.vst3/presets/Ondrel/Ondrel Zivirovudo Effects"
	cmake -E make_directory "$(HOME)/.vst3/presets/Ondrel/Ondrel Zivirovudo Effects"
	cp "$(BUILD_DIR)"/vst3-presets/*.vstpreset "$(HOME)/.vst3/presets/Ondrel/Ondrel Zivirovudo Effects/"

demo: install
	tools/make-demo.sh $(BUILD_DIR) $(DEMO_DIR)

# The Windows VST3 and ondrel-render.exe, cross-built with MinGW-w64 in $(WINDOWS_DIR). The static
# MinGW libraries are built once into $(MINGW_CACHE); the pictures and preset files come from the
# Linux build's own programs.
WINDOWS_DIR ?= build/windows
MINGW_CACHE ?= $(HOME)/.cache/ondrel-mingw
WINDOWS_HOST_TOOLS := ondrel-artwork ondrel-vst3-presets
# What the checks under Wine compare the Windows build with.
WINDOWS_CHECK_REFERENCES := ondrel-render ondrel-demo-sound ondrel-host-check ondrel-math-probe \
	OndrelZivirovudoEffects_VST3_Artwork

windows: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j$(JOBS) --target $(WINDOWS_HOST_TOOLS)
	JOBS=$(JOBS) tools/windows/build-mingw-deps.sh $(MINGW_CACHE)
	cmake -S . -B $(WINDOWS_DIR) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
		-DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/MingwToolchain.cmake \
		-DONDREL_MINGW_PREFIX=$(MINGW_CACHE)/x86_64-w64-mingw32 -DONDREL_HOST_BUILD_DIR=$(CURDIR)/$(BUILD_DIR)
	cmake --build $(WINDOWS_DIR) -j$(JOBS)

# The zip a Windows user installs from, in $(WINDOWS_DIR)/package/.
windows-zip: windows
	cmake --build $(WINDOWS_DIR) --target windows-zip

# The zip's files under Wine, against the Linux build: the renders sample by sample, the VST3 in a
# Windows host, its window on a virtual display.
windows-check: windows-zip
	cmake --build $(BUILD_DIR) -j$(JOBS) --target $(WINDOWS_CHECK_REFERENCES)
	xvfb-run -a -s "-screen 0 2048x1280x24" tests/portability/wine_checks.sh $(BUILD_DIR) $(WINDOWS_DIR) \
		$(WINDOWS_DIR)/package/*-windows-x64.zip

# The fuzzers run one after the other, FUZZ_SECONDS each; not part of `make test`.
FUZZ_DIR ?= build/fuzz
FUZZ_SECONDS ?= 600
FUZZ_FLAGS := -fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer

fuzz:
	@tools/install-deps.sh --with-fuzz
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DONDREL_BUILD_FUZZ=ON \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
		"-DCMAKE_C_FLAGS=$(FUZZ_FLAGS)" "-DCMAKE_CXX_FLAGS=$(FUZZ_FLAGS)"
	cmake --build $(FUZZ_DIR) -j$(JOBS) --target ondrel_fuzz_state ondrel_fuzz_midi ondrel_fuzz_preset ondrel_fuzz_picture
	tests/fuzz/run-fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

# Speed of the whole plug-in over rates, layouts and block sizes, of each stage, and of peer plug-ins
# on the same input; needs the peers' packages. Not part of `make test`.
BENCH_DIR ?= build/bench

bench:
	@tools/install-deps.sh --with-peers
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DONDREL_BUILD_BENCH=ON -DBUILD_TESTING=OFF
	cmake --build $(BENCH_DIR) -j$(JOBS) --target ondrel_bench ondrel_stage_bench ondrel_peer_bench ondrel_gui_bench
	bench/run-bench.sh $(BENCH_DIR)

# Parameter updates racing the audio thread and each other, state saves on another thread, the
# order of the locks the edit history's gestures and the A/B compare take, and the pictures decoded on
# a thread of their own, under ThreadSanitizer. Not part of `make test`.
TSAN_DIR ?= build/tsan
TSAN_FLAGS := -fsanitize=thread -fno-omit-frame-pointer

tsan: deps
	cmake -S . -B $(TSAN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		"-DCMAKE_C_FLAGS=$(TSAN_FLAGS)" "-DCMAKE_CXX_FLAGS=$(TSAN_FLAGS)" "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread"
	cmake --build $(TSAN_DIR) -j$(JOBS) --target ondrel_tests
	TSAN_OPTIONS="halt_on_error=1" $(TSAN_DIR)/tests/ondrel_tests \
		--gtest_filter='RealtimeSafety.ParameterUpdates*:RealtimeSafety.StateSaves*:AbCompare*:FilmstripLoading*'

# The unit tests and the real-time tests under AddressSanitizer and UndefinedBehaviorSanitizer, with
# leak detection; suppressions cover faults inside system libraries only. Not part of `make test`.
# The checks that every bundle carries the pictures and that the LV2 bundle labels its presets as the
# window does are left out: they need the plug-in bundles, which this build does not make, and read
# only files.
ASAN_DIR ?= build/asan
ASAN_FLAGS := -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer
ASAN_ENV := ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizers/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

asan: deps
	cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		"-DCMAKE_C_FLAGS=$(ASAN_FLAGS)" "-DCMAKE_CXX_FLAGS=$(ASAN_FLAGS)" "-DCMAKE_EXE_LINKER_FLAGS=$(ASAN_FLAGS)"
	cmake --build $(ASAN_DIR) -j$(JOBS) --target ondrel_tests ondrel_realtime_tests
	$(ASAN_ENV) xvfb-run -a $(ASAN_DIR)/tests/ondrel_tests --gtest_filter=-ArtworkSet.EveryBundle*:Lv2FactoryPresets.*
	$(ASAN_ENV) $(ASAN_DIR)/tests/realtime/ondrel_realtime_tests

clean:
	rm -rf build $(DEMO_DIR)
