# The two set-up commands: `make run` and `make test`. Both install what is missing first.
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: deps configure build run test bench fuzz fuzz-long format clean package check-sanitize check-tsan

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD)

run: build
	./$(BUILD)/bin/pixlorn

# The fuzzer runs first, so that the test summary closes the output.
test: build
	$(MAKE) --no-print-directory fuzz
	cd $(BUILD) && ctest --output-on-failure -j$$(nproc)

# The fuzz targets need clang and a build of their own; each run is bounded in time and memory.
# `make fuzz` (part of `make test`) runs each target FUZZ_RUN_SECONDS; `make fuzz-long` runs each
# FUZZ_SECONDS. Both grow the corpus in $(FUZZ_BUILD)/corpus/<target>, which they never delete,
# from the seeds in tests/fuzz; an input that breaks a target is kept as $(FUZZ_BUILD)/<target>-*.
FUZZ_BUILD ?= build-fuzz
FUZZ_RUN_SECONDS ?= 8
FUZZ_SECONDS ?= 600
FUZZ_TARGETS := csourcereader movieproject pictureload virtualdisplay settings gifimport
FUZZ_SEEDS_csourcereader := tests/fuzz/corpus
FUZZ_FLAGS_csourcereader := -rss_limit_mb=1024 -max_len=16384 -dict=tests/fuzz/csource.dict
FUZZ_SEEDS_movieproject := tests/fuzz/corpus-movieproject
FUZZ_FLAGS_movieproject := -rss_limit_mb=1024 -max_len=4096
# Qt's readers may allocate up to 256 MB for a picture before the size is refused (the loader
# checks PNG chunk lengths against the file, so libpng never takes a damaged length at its
# word); the sanitizers add to it. libpng prints every damaged picture on the standard error,
# which the target closes (its own findings and libFuzzer's still come out).
FUZZ_SEEDS_pictureload := tests/fuzz/corpus-pictureload
FUZZ_FLAGS_pictureload := -rss_limit_mb=2048 -malloc_limit_mb=1024 -max_len=4096 -close_fd_mask=2
FUZZ_SEEDS_virtualdisplay := tests/fuzz/corpus-virtualdisplay
FUZZ_FLAGS_virtualdisplay := -rss_limit_mb=1024 -max_len=20000 -dict=tests/fuzz/virtualdisplay.dict
FUZZ_SEEDS_settings := tests/fuzz/corpus-settings
FUZZ_FLAGS_settings := -rss_limit_mb=1024 -max_len=4096 -dict=tests/fuzz/settings.dict
FUZZ_SEEDS_gifimport := tests/fuzz/corpus-gifimport
FUZZ_FLAGS_gifimport := -rss_limit_mb=2048 -malloc_limit_mb=1024 -max_len=4096

# $(call fuzz_run,target,seconds)
define fuzz_run
	mkdir -p $(FUZZ_BUILD)/corpus/$(1)
	./$(FUZZ_BUILD)/bin/fuzz_$(1) -max_total_time=$(2) -timeout=10 -print_final_stats=1 \
	  -artifact_prefix=$(FUZZ_BUILD)/$(1)- $(FUZZ_FLAGS_$(1)) \
	  $(FUZZ_BUILD)/corpus/$(1) $(FUZZ_SEEDS_$(1))

endef

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DPIXLORN_FUZZ=ON \
	  -DPIXLORN_BUILD_TESTS=OFF -DPIXLORN_BUILD_BENCH=OFF
	cmake --build $(FUZZ_BUILD) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	$(foreach target,$(FUZZ_TARGETS),$(call fuzz_run,$(target),$(FUZZ_RUN_SECONDS)))

fuzz-long:
	$(MAKE) --no-print-directory fuzz FUZZ_RUN_SECONDS=$(FUZZ_SECONDS)

bench: build
	./$(BUILD)/bin/pixlorn-bench

# A Debian package of a Release build installed under /usr, without tests or benchmarks:
# $(PACKAGE_BUILD)/pixlorn_<version>_<arch>.deb, its dependencies found by dpkg-shlibdeps.
PACKAGE_BUILD ?= build-package

package: deps
	cmake -S . -B $(PACKAGE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
	  -DPIXLORN_BUILD_TESTS=OFF -DPIXLORN_BUILD_BENCH=OFF
	cmake --build $(PACKAGE_BUILD) -j$$(nproc)
	cd $(PACKAGE_BUILD) && cpack

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) build-fuzz

# Sanitizer builds in folders of their own; Qt stays uninstrumented (tests/sanitizers/ says what
# that brings). check-sanitize: the whole suite under AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer; SANITIZE_TESTS, a ctest -R pattern, runs a part of it instead.
# check-tsan: the serial link's tests (TSAN_TESTS, test targets; tst_cli_display sends over a
# pseudo-terminal through pixlorn-cli's link) under ThreadSanitizer. Any report fails the
# target, one from a pixlorn-cli that a test started as well.
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
SANITIZE_TESTS ?=
TSAN_TESTS ?= tst_seriallink tst_cli_display
SANITIZE_JOBS ?= $(shell nproc)
SANITIZERS := tests/sanitizers

check-sanitize: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DPIXLORN_SANITIZE=address -DPIXLORN_BUILD_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j$(SANITIZE_JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/$(SANITIZERS)/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  bash $(SANITIZERS)/run-ctest.sh $(ASAN_BUILD) -j$(SANITIZE_JOBS) \
	  $(if $(SANITIZE_TESTS),-R '$(SANITIZE_TESTS)')

check-tsan: deps
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DPIXLORN_SANITIZE=thread -DPIXLORN_BUILD_BENCH=OFF
	cmake --build $(TSAN_BUILD) -j$(SANITIZE_JOBS) --target $(TSAN_TESTS) pixlorn-cli
	TSAN_OPTIONS=suppressions=$(CURDIR)/$(SANITIZERS)/tsan.supp:halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1:history_size=4 \
	  bash $(SANITIZERS)/run-ctest.sh $(TSAN_BUILD) -j$(SANITIZE_JOBS) \
	  -R '^($(shell echo $(TSAN_TESTS) | tr ' ' '|'))$$'
