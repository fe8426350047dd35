# The whole set-up: `make run` builds the interpreter alone and starts it;
# `make test` builds it with its tests and runs every test three times: in the
# optimised build, in a plain debug build (assertions on, and the count of
# live blocks that holds every counted block to one release) and under the
# sanitizers. Only the unit tests need GoogleTest, and `make test` installs it
# (as root, with apt-get) or says what to install.
JOBS ?= $(shell nproc)

.PHONY: run build gtest test test-normal test-debug test-sanitize bench fuzz clean

# The interpreter alone, whether GoogleTest is there or not (after a
# `make test` the same tree holds the tests too).
build:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUENTH_UNIT_TESTS=AUTO >/dev/null
	cmake --build build -j $(JOBS) --target quenth

# At a terminal, under rlwrap when it is installed, the prompt has line
# editing and history. There the interpreter runs as a job of its own (bash's
# job control gives it the terminal), so that a Ctrl-C reaches it and not
# make: an interrupted program ends the session no differently than one
# started directly.
RUNQUENTH = if command -v rlwrap >/dev/null 2>&1; then rlwrap ./build/quenth; else ./build/quenth; fi
run: build
	@if [ -t 0 ] && command -v bash >/dev/null 2>&1; then exec bash -mc '$(RUNQUENTH)'; else exec ./build/quenth; fi

# GoogleTest, for the unit tests: root installs it with apt-get where it is
# missing; anyone else is told what to install.
gtest:
	@if ! echo '#include <gtest/gtest.h>' | $(CXX) -std=c++20 -E -x c++ - >/dev/null 2>&1; then \
	  if [ "$$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then \
	    echo "Installing libgtest-dev (GoogleTest) for the unit tests"; \
	    DEBIAN_FRONTEND=noninteractive apt-get update -qq && \
	    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq libgtest-dev >/dev/null; \
	  else \
	    echo "make test needs GoogleTest: install libgtest-dev (sudo apt-get install libgtest-dev)"; exit 1; \
	  fi; \
	fi

test-normal: gtest
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUENTH_UNIT_TESTS=ON >/dev/null
	cmake --build build -j $(JOBS)
	cd build && ctest --output-on-failure -j $(JOBS)

test-debug: gtest
	cmake -S . -B build-debug -DCMAKE_BUILD_TYPE=Debug -DQUENTH_UNIT_TESTS=ON >/dev/null
	cmake --build build-debug -j $(JOBS)
	cd build-debug && ctest --output-on-failure -j $(JOBS)

test-sanitize: gtest
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DQUENTH_SANITIZE=ON -DQUENTH_FAULTS=ON \
	  -DQUENTH_UNIT_TESTS=ON >/dev/null
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ctest --output-on-failure -j $(JOBS)

test: test-normal test-debug test-sanitize

bench: build
	$(MAKE) -C bench QUENTH=$(CURDIR)/build/quenth

# `make fuzz SECONDS=N`: builds the libFuzzer harness (fuzz/, with clang) in
# build-fuzz/ and runs a campaign of N seconds at low priority in FUZZWORKERS
# processes, seeded from the cases; the corpus grows in build-fuzz/corpus and
# every finding is written to build-fuzz/findings (FUZZLEAKS=0 leaves out the
# leak checks). The harness checks for leaks itself, so libFuzzer's own
# check is off: an input that leaves storage behind twice running, and keeps
# no block for good, is scanned by LeakSanitizer.
# Each worker runs its inputs in one process, several times faster than
# forked jobs; a crash, a leak or a run past ten seconds ends the worker, which
# a fresh one replaces, and a run past one second is kept as a slow unit.
# The workers share what they add to the corpus every five minutes: a reread
# of a corpus of tens of thousands of files each second took most of their
# time.
# The entropic schedule is off: with the interpreter's hundred thousand
# coverage features its bookkeeping took half of every run.
# The runs' standard output and error are closed (the interpreter's own
# messages were most of their writing); each worker's log is
# build-fuzz/fuzz-K.log and the sanitizers' reports go to build-fuzz/reports.
# Not part of `make test`.
SECONDS ?= 60
FUZZLEAKS ?= 1
FUZZWORKERS ?= 2
FUZZDIR = $(CURDIR)/build-fuzz
fuzz:
	CXX=clang++ cmake -S fuzz -B build-fuzz >/dev/null
	cmake --build build-fuzz -j $(JOBS)
	rm -rf $(FUZZDIR)/seeds && fuzz/seeds.sh tests/cases $(FUZZDIR)/seeds
	$(FUZZDIR)/fuzz_dictionary > $(FUZZDIR)/quenth.dict
	mkdir -p $(FUZZDIR)/corpus $(FUZZDIR)/findings $(FUZZDIR)/reports && rm -f $(FUZZDIR)/fuzz-*.log
	cd $(FUZZDIR) && ASAN_OPTIONS=detect_leaks=$(FUZZLEAKS):log_path=$(FUZZDIR)/reports/report \
	  timeout -k 5 -s INT $(SECONDS) nice -n 19 ./quenth_fuzz -workers=$(FUZZWORKERS) -jobs=1000000 \
	  -detect_leaks=0 -max_total_time=$(SECONDS) -timeout=10 -report_slow_units=1 -reload=300 -max_len=2048 \
	  -close_fd_mask=3 -dict=quenth.dict -entropic=0 -print_final_stats=1 \
	  -artifact_prefix=$(FUZZDIR)/findings/ corpus seeds; \
	  status=$$?; [ $$status -eq 0 ] || [ $$status -eq 124 ] || [ $$status -eq 137 ]

clean:
	rm -rf build build-debug build-sanitize build-fuzz
