# The two set-up commands: `make run` and `make test`. Both install what is missing first.
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: deps configure build run test bench fuzz format clean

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
FUZZ_BUILD ?= build-fuzz
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DPIXLORN_FUZZ=ON \
	  -DPIXLORN_BUILD_TESTS=OFF -DPIXLORN_BUILD_BENCH=OFF
	cmake --build $(FUZZ_BUILD) --target fuzz_csourcereader fuzz_movieproject
	mkdir -p $(FUZZ_BUILD)/corpus/csourcereader $(FUZZ_BUILD)/corpus/movieproject
	./$(FUZZ_BUILD)/bin/fuzz_csourcereader -max_total_time=20 -rss_limit_mb=1024 -timeout=10 \
	  -max_len=16384 -print_final_stats=1 -artifact_prefix=$(FUZZ_BUILD)/ \
	  -dict=tests/fuzz/csource.dict $(FUZZ_BUILD)/corpus/csourcereader tests/fuzz/corpus
	./$(FUZZ_BUILD)/bin/fuzz_movieproject -max_total_time=20 -rss_limit_mb=1024 -timeout=10 \
	  -max_len=4096 -print_final_stats=1 -artifact_prefix=$(FUZZ_BUILD)/movieproject- \
	  $(FUZZ_BUILD)/corpus/movieproject tests/fuzz/corpus-movieproject

bench: build
	./$(BUILD)/bin/pixlorn-bench

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) build-fuzz
