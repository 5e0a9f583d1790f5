# make test   install what is needed, build, run every test through CTest
# make run    install what is needed, build the demo directory, start kirvatls in it
#             (switches for kirvatls in ARGS: make run ARGS="P=SECRET D=H W=C")
# make build  only build (Debug with sanitizers, into build/), everything with the tests
# make bench  build the benchmarks in the Release tree and run them
# make install   build what the installation holds in the Release tree and install it: PREFIX
#                (default /usr/local), DESTDIR
# make package   the same as a Debian package (build-release/*.deb)
# make release   build the whole Release tree, tests included
#
# run, bench, install and package build only the targets they need (kirva_run_demo,
# kirva_benchmarks, kirva_installed), not the tests.

BUILD ?= build
RELEASE_BUILD = build-release
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: setup configure configure-release build test run bench release install package clean

setup:
	@scripts/setup.sh

configure:
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: setup build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

run: setup configure
	@cmake --build $(BUILD) -j $(JOBS) --target kirva_run_demo
	@scripts/run-demo.sh $(BUILD) $(ARGS)

configure-release: setup
	@cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null

release: configure-release
	@cmake --build $(RELEASE_BUILD) -j $(JOBS)

bench: configure-release
	@cmake --build $(RELEASE_BUILD) -j $(JOBS) --target kirva_benchmarks
	@scripts/run-benchmarks.sh $(RELEASE_BUILD)

install: configure-release
	@cmake --build $(RELEASE_BUILD) -j $(JOBS) --target kirva_installed
	@DESTDIR="$(DESTDIR)" cmake --install $(RELEASE_BUILD) --prefix "$(PREFIX)"

package: configure-release
	@cmake --build $(RELEASE_BUILD) -j $(JOBS) --target kirva_installed
	@cd $(RELEASE_BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(RELEASE_BUILD)
