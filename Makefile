# The commands of the README: `make run`, `make test` and `make fuzz`.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 600

.PHONY: run build test fuzz deps clean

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
	rm -rf build/fuzz/smoke-corpus
	bash scripts/fuzz.sh 15 build/fuzz/smoke-corpus $(JOBS)

# Every fuzz target for FUZZ_SECONDS seconds each; the corpus grows across runs.
fuzz: deps
	bash scripts/fuzz.sh $(FUZZ_SECONDS) build/fuzz-corpus $(JOBS)

clean:
	rm -rf build
