# make run   builds the program and starts it in the working folder
# make test  builds and runs every test, once plainly and once under
#            AddressSanitizer and UndefinedBehaviorSanitizer
# make bench builds and runs the benchmarks

JOBS     := $(shell nproc)
BUILD    := build
SANITIZE := build-sanitize
SANITIZE_FLAGS := -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g

.PHONY: deps build build-sanitize run test bench

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

build-sanitize: deps
	cmake -S . -B $(SANITIZE) -DCMAKE_BUILD_TYPE=Debug \
	    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="$(SANITIZE_FLAGS)" \
	    -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE_FLAGS)"
	cmake --build $(SANITIZE) -j $(JOBS)

run: build
	@echo "The program is not built yet: only the number types exist so far."

test: build build-sanitize
	ctest --test-dir $(SANITIZE) --output-on-failure -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: build
	$(BUILD)/bench/numbers_bench
	$(BUILD)/bench/engine_bench
