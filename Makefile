# make test   install what is needed, build, run every test through CTest
# make run    install what is needed, build, start kirvatls on the demo directory
#             (switches for kirvatls in ARGS: make run ARGS="P=SECRET D=H W=C")
# make build  only build (Debug with sanitizers, into build/)
# make bench  build the Release tree and run the benchmarks
# make install   build the Release tree and install it: PREFIX (default /usr/local), DESTDIR
# make package   build the Release tree and make a Debian package of it (build-release/*.deb)

BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: setup configure build test run bench release install package clean

setup:
	@scripts/setup.sh

configure:
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: setup build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

run: setup build
	@scripts/run-demo.sh $(BUILD) $(ARGS)

release: setup
	@cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build-release -j $(JOBS)

bench: release
	@scripts/run-benchmarks.sh build-release

install: release
	@DESTDIR="$(DESTDIR)" cmake --install build-release --prefix "$(PREFIX)"

package: release
	@cd build-release && cpack -G DEB

clean:
	rm -rf $(BUILD) build-release
