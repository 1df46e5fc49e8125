# The two front-door commands: `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local

.PHONY: run test build deps asan-test bench bench-deps fuzz clean install

deps:
	@scripts/install-deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/src/tolvane

# The program, its resources, desktop entry, icons, metainfo, manual page and
# bash completion under PREFIX (DESTDIR is honoured for packaging).
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

test: build asan-test
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The core (no screens, no benchmarks) again under AddressSanitizer and UndefinedBehaviorSanitizer.
asan-test: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOLVANE_SANITIZE=ON -DTOLVANE_CORE_ONLY=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@command -v timew >/dev/null || echo "note: timew is missing; start_bench has no peer (make bench-deps installs it)"
	@for b in $(BUILD)/bench/*_bench $(BUILD)/bench/*/*_bench; do [ -x "$$b" ] && { echo "== $$b"; "$$b"; }; done; true

# Debian's timewarrior: the peer start_bench measures `tolvane day` against.
# Only the benchmark uses it; nothing builds or tests with it.
bench-deps:
	@command -v timew >/dev/null || { s=""; [ "$$(id -u)" -eq 0 ] || s=sudo; \
	  $$s apt-get install -y -qq --no-install-recommends timewarrior; }

# The fuzz targets need clang's libFuzzer; each runs for a minute.
fuzz: deps
	cmake -S . -B fuzz-build -G Ninja -DTOLVANE_FUZZ=ON -DTOLVANE_CORE_ONLY=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build fuzz-build -j $(JOBS) --target json_fuzz pending_job_fuzz import_fuzz
	mkdir -p fuzz-build/corpus/json fuzz-build/corpus/pending_job fuzz-build/corpus/import
	cp -n fuzz/corpus/import/* fuzz-build/corpus/import/
	fuzz-build/fuzz/json_fuzz -max_total_time=60 fuzz-build/corpus/json
	fuzz-build/fuzz/pending_job_fuzz -max_total_time=60 fuzz-build/corpus/pending_job
	fuzz-build/fuzz/import_fuzz -max_total_time=60 fuzz-build/corpus/import

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) fuzz-build
