# make run   builds and runs the program on the embedded demo database
# make test  builds and runs every test
# make check builds and runs the quick tests: no sanitizer build, no fuzz run,
#            no fault or package tests
JOBS ?= 2
export JOBS

.PHONY: all deps build run test check clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	@cmake -S . -B build -G Ninja >/dev/null
	@cmake --build build -j$(JOBS)

run: build
	@scripts/run.sh

test: build
	@scripts/test.sh

check: build
	@scripts/check.sh

clean:
	rm -rf build build-asan build-fuzz
