# The whole set-up: `make run` builds and starts the interpreter, `make test`
# builds it and runs every test, once normally and once under the sanitizers.
JOBS ?= $(shell nproc)

.PHONY: run build test test-normal test-sanitize bench clean

build:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build build -j $(JOBS)

run: build
	./build/quenth

test-normal: build
	cd build && ctest --output-on-failure -j $(JOBS)

test-sanitize:
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DQUENTH_SANITIZE=ON -DQUENTH_FAULTS=ON >/dev/null
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ctest --output-on-failure -j $(JOBS)

test: test-normal test-sanitize

bench: build
	$(MAKE) -C bench QUENTH=$(CURDIR)/build/quenth

clean:
	rm -rf build build-sanitize
