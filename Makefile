# zavfut: set-up, build, test, benchmark and fuzz entry points.
#   make run    installs what is missing, builds, runs zavdump on the sample
#   make test   installs, builds, runs every test (plain, address and thread
#               sanitizer builds)
#               and a short smoke run of every fuzz harness

SHELL := /bin/bash
JOBS ?= $(shell nproc)
PY ?= /usr/bin/python3
BUILD := build
ASAN_BUILD := build-asan
TSAN_BUILD := build-tsan
FUZZ_BUILD := build-fuzz
BENCH_BUILD := build-bench
FUZZ_SECONDS ?= 4

DEB_PACKAGES := cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev \
  zlib1g-dev libdeflate-dev nettle-dev libexpat1-dev python3 python3-olefile clang libclang-rt-14-dev

SAN_ENV := ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=0 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 LSAN_OPTIONS=report_objects=0
TSAN_ENV := TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:history_size=4

.PHONY: all deps build build-asan build-tsan build-fuzz test test-plain test-asan test-tsan fuzz fuzz-smoke run bench sample clean

all: build

deps:
	@missing=""; for p in $(DEB_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "installing:$$missing"; \
	    DEBIAN_FRONTEND=noninteractive apt-get update -qq && \
	    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	  else \
	    echo "missing packages; run: sudo apt-get install$$missing"; exit 1; \
	  fi; \
	fi

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZAV_SANITIZE=ON \
	  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g"

build-asan: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# The thread sanitizer build holds only the threaded test and what it links.
$(TSAN_BUILD)/build.ninja:
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZAV_TSAN=ON \
	  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g"

build-tsan: deps $(TSAN_BUILD)/build.ninja
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target threads_test

$(FUZZ_BUILD)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DZAV_FUZZ=ON -DZAV_TESTS=OFF -DZAV_BENCH=OFF

build-fuzz: deps $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers

test-plain: build
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure --timeout 1200

test-asan: build-asan
	cd $(ASAN_BUILD) && $(SAN_ENV) ctest -j $(JOBS) --output-on-failure --timeout 2400

test-tsan: build-tsan
	cd $(TSAN_BUILD) && $(TSAN_ENV) ctest -j $(JOBS) --output-on-failure --timeout 900

# Every harness runs a fixed few seconds over its seed corpus.
fuzz-smoke: build-fuzz
	@set -e; for f in $(FUZZ_BUILD)/fuzz/fuzz_*; do \
	  [ -x "$$f" ] || continue; n=$$(basename $$f); \
	  seeds=fuzz/corpus/$$n; work=$(FUZZ_BUILD)/corpus/$$n; mkdir -p $$work; \
	  [ -d $$seeds ] && cp -r $$seeds/. $$work/ 2>/dev/null || true; \
	  echo "fuzz smoke: $$n"; \
	  dict=; [ -f fuzz/$$n.dict ] && dict=-dict=fuzz/$$n.dict; \
	  $(SAN_ENV) $$f -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=2048 -timeout=10 \
	    -print_final_stats=0 $$dict $$work > $(FUZZ_BUILD)/$$n.log 2>&1 || { tail -50 $(FUZZ_BUILD)/$$n.log; exit 1; }; \
	done; echo "fuzz smoke: all harnesses ran clean"

test: test-plain test-asan test-tsan fuzz-smoke

fuzz: build-fuzz
	@for f in $(FUZZ_BUILD)/fuzz/fuzz_*; do n=$$(basename $$f); mkdir -p $(FUZZ_BUILD)/corpus/$$n; \
	  dict=; [ -f fuzz/$$n.dict ] && dict=-dict=fuzz/$$n.dict; \
	  $(SAN_ENV) $$f -max_total_time=$${FUZZ_TIME:-60} $$dict $(FUZZ_BUILD)/corpus/$$n fuzz/corpus/$$n 2>/dev/null || exit 1; done

sample: build
	$(PY) samples/make_sample.py $(BUILD)/samples

run: build sample
	$(BUILD)/tools/zavdump/zavdump $(BUILD)/samples/sample.pptx

bench: deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZAV_TESTS=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@fail=0; for b in $(BENCH_BUILD)/bench/bench_*; do [ -x $$b ] || continue; \
	  echo "== $$(basename $$b)"; $$b || fail=1; done; exit $$fail

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD)
