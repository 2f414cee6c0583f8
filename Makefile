# The two commands of the README: `make run` and `make test`.
JOBS ?= $(shell nproc)

.PHONY: run build test deps clean

deps:
	@bash scripts/ensure-deps.sh

build: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARMISOL_TESTS=OFF
	cmake --build build/release -j $(JOBS)

run: build
	./build/release/tarmisol

test: deps
	cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARMISOL_SANITIZE=ON
	cmake --build build/asan -j $(JOBS)
	cd build/asan && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf build
