# The commands of the README: `make run`, `make test` and `make fuzz`.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 600

.PHONY: run build test fuzz deps clean

deps:
	@bash scripts/ensure-deps.sh

build: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARMISOL_TESTS=OFF
	cmake --build build/release -j $(JOBS)

# With the game's files in ./data (a PAK archive or IBM.PAL) the game starts
# on them; otherwise on the sample data set, written afresh into the build
# directory with a configuration of its own (its saves stay there too). A
# build with the stand-in synthesiser writes the set with placeholders of the
# two ROM images, and the music takes them from there; a build with the
# system's library writes none, and its music needs the real images in ./roms.
SAMPLE_DIR := build/release/sample
run: build
	@if [ -n "$$(find data -maxdepth 1 -type f \( -iname '*.pak' -o -iname 'ibm.pal' \) 2>/dev/null | head -n 1)" ]; then \
		./build/release/tarmisol; \
	else \
		echo "No game files in ./data: starting on the sample data set in $(SAMPLE_DIR)" >&2; \
		rm -rf $(SAMPLE_DIR)/data && mkdir -p $(SAMPLE_DIR)/save && \
		./build/release/tarmisol_sampledata $(SAMPLE_DIR)/data && \
		roms="$(CURDIR)/roms" && \
		if [ -f $(SAMPLE_DIR)/data/CM32L_PCM.ROM ]; then roms="$(CURDIR)/$(SAMPLE_DIR)/data"; fi && \
		printf '[tarmisol]\r\ndatadir=%s\r\nsavedir=%s\r\nmt32rompath=%s\r\n' \
			"$(CURDIR)/$(SAMPLE_DIR)/data" "$(CURDIR)/$(SAMPLE_DIR)/save" "$$roms" > $(SAMPLE_DIR)/tarmisol.ini && \
		cd $(SAMPLE_DIR) && ../tarmisol; \
	fi

test: deps
	cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARMISOL_SANITIZE=ON
	cmake --build build/asan -j $(JOBS)
	cd build/asan && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ctest --output-on-failure -j $(JOBS)
	bash scripts/test-binaries.sh build/asan $(JOBS)
	rm -rf build/fuzz/smoke-corpus
	bash scripts/fuzz.sh 15 build/fuzz/smoke-corpus $(JOBS)

# Every fuzz target for FUZZ_SECONDS seconds each; the corpus grows across runs.
fuzz: deps
	bash scripts/fuzz.sh $(FUZZ_SECONDS) build/fuzz-corpus $(JOBS)

clean:
	rm -rf build
