# make run   builds and runs the program on the embedded demo database
# make test  builds and runs every test
# make check builds and runs the quick tests: no sanitizer build, no fuzz run,
#            no fault or package tests
# make package  builds the Debian package build/velmora-da_<version>_amd64.deb
# make install  installs the program (CMAKE_INSTALL_PREFIX=/usr/local, DESTDIR)
JOBS ?= 2
export JOBS

.PHONY: all deps build run test check package install clean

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

package: build
	@cmake --build build --target package

# CMake's conventions: the prefix as CMAKE_INSTALL_PREFIX, a staging root as DESTDIR.
install: build
	@cmake --install build $(if $(CMAKE_INSTALL_PREFIX),--prefix "$(CMAKE_INSTALL_PREFIX)")

clean:
	rm -rf build build-asan build-fuzz
