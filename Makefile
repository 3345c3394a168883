# make run   builds the program and starts it in the working folder
# make test  builds and runs every test, once plainly and once under
#            AddressSanitizer and UndefinedBehaviorSanitizer
# make bench builds and runs the benchmarks

JOBS     := $(shell nproc)
BUILD    := build
SANITIZE := build-sanitize
# The folder the program reads and writes its files in.
WORKDIR  := work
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
	@mkdir -p $(WORKDIR)
	@echo "Starting the program in $(WORKDIR)/, where it keeps its files"
	cd $(WORKDIR) && ../$(BUILD)/windows/generatore_zorlanda

test: build build-sanitize
	ctest --test-dir $(SANITIZE) --output-on-failure -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: build
	$(BUILD)/bench/numbers_bench
	$(BUILD)/bench/engine_bench
