# make run     builds the program alone and starts it in the working folder
# make test    builds and runs every test, once with g++ and once with clang
#              under AddressSanitizer and UndefinedBehaviorSanitizer; and the
#              engine's, the batch's and the windows' tests with clang under
#              ThreadSanitizer
# make bench   builds and runs the benchmarks
# make install installs the program, its desktop entry, icon, manual page and
#              bash completion under PREFIX (/usr/local unless given), below
#              DESTDIR if given
# make install-batch installs the program without windows alone, as a
#              cluster node needs it: no desktop entry, no icon, no window
#              library loaded
# make uninstall removes what the last make install or install-batch put
# make deb     builds the two Debian packages, build/generatore-zorlanda_*.deb
#              (the windows) and build/generatore-zorlanda-batch_*.deb

JOBS     := $(shell nproc)
BUILD    := build
SANITIZE := build-sanitize
THREAD   := build-thread
# The folder the program reads and writes its files in.
WORKDIR  := work
PREFIX   ?= /usr/local
# -O1, as the sanitizers' own guides advise: they watch the same code, and the
# tests, which sieve millions of numbers, take half the time they take at -O0.
# The Debug type adds only -g here, so that its -Og does not stand in for it.
SANITIZE_FLAGS := -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g -O1
THREAD_FLAGS   := -fsanitize=thread -fno-omit-frame-pointer -g -O1
# Under ThreadSanitizer, the tests of the parts whose threads share memory,
# and the program the batch's and the windows' tests start, which their
# targets build; the benchmarks and the fuzzer are left out.
THREAD_TESTS   := engine_tests batch_tests batch_text_tests folder_check_tests batch_room_tests windows_tests
THREAD_PARTS   := ^(engine|batch|windows)$$
# A test ends at its first report, and a report of locks taken in an order
# that may deadlock shows where each was taken.
THREAD_OPTIONS := halt_on_error=1 second_deadlock_stack=1

# The build's own steps show; make's notes on entering and leaving each of
# its folders, and CMake's notes on what it found, do not. Warnings and
# errors still do.
MAKEFLAGS += --no-print-directory

.PHONY: deps package-deps test-deps configure-program configure program installed-files install install-batch \
	uninstall deb build \
	build-sanitize build-thread run test bench

# Each target installs only the Debian packages it needs.
deps:
	@scripts/install-deps.sh program

package-deps:
	@scripts/install-deps.sh package

test-deps:
	@scripts/install-deps.sh test

# The program alone, without its tests and benchmarks, builds in the same
# folder: switching costs a configure step, not a rebuild.
configure-program: deps
	@echo "Configuring the build of the program in $(BUILD)/"
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF > /dev/null

configure: test-deps
	@echo "Configuring the build in $(BUILD)/"
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON > /dev/null

program: configure-program
	@echo "Building the program"
	@cmake --build $(BUILD) -j $(JOBS) --target generatore_zorlanda generatore_zorlanda_finestre

installed-files: configure-program
	@echo "Building the program, its icon and its manual page"
	@cmake --build $(BUILD) -j $(JOBS)

install: installed-files
	@echo "Installing under $(DESTDIR)$(PREFIX)"
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# CMake lists a part's files in install_manifest_<part>.txt, as CPack's
# installs of each package's part do too; uninstall reads the list that
# make install writes.
install-batch: configure-program
	@echo "Building the program without windows, its manual page and its guides"
	@cmake --build $(BUILD) -j $(JOBS) --target generatore_zorlanda batch_files
	@echo "Installing the program without windows under $(DESTDIR)$(PREFIX)"
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --component batch
	@mv -f $(BUILD)/install_manifest_batch.txt $(BUILD)/install_manifest.txt

uninstall:
	@echo "Removing what the last make install put"
	@DESTDIR="$(DESTDIR)" scripts/uninstall.sh $(BUILD)

deb: package-deps installed-files
	@echo "Building the Debian packages"
	@cd $(BUILD) && cpack -G DEB

build: configure
	@echo "Building the program, its tests and its benchmarks with g++"
	@cmake --build $(BUILD) -j $(JOBS)

build-sanitize: test-deps
	@echo "Configuring the sanitizer build in $(SANITIZE)/"
	@cmake -S . -B $(SANITIZE) -DCMAKE_BUILD_TYPE=Debug \
	    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="$(SANITIZE_FLAGS)" -DCMAKE_CXX_FLAGS_DEBUG=-g \
	    -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE_FLAGS)" > /dev/null
	@echo "Building the program, its tests and its benchmarks with clang under the sanitizers"
	@cmake --build $(SANITIZE) -j $(JOBS)

build-thread: test-deps
	@echo "Configuring the ThreadSanitizer build in $(THREAD)/"
	@cmake -S . -B $(THREAD) -DCMAKE_BUILD_TYPE=Debug \
	    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="$(THREAD_FLAGS)" -DCMAKE_CXX_FLAGS_DEBUG=-g \
	    -DCMAKE_EXE_LINKER_FLAGS="$(THREAD_FLAGS)" > /dev/null
	@echo "Building the engine's, the batch's and the windows' tests and the program with clang under ThreadSanitizer"
	@cmake --build $(THREAD) -j $(JOBS) --target $(THREAD_TESTS)

run: program
	@mkdir -p $(WORKDIR)
	@echo "Starting the program in $(WORKDIR)/, where it keeps its files"
	@cd $(WORKDIR) && ../$(BUILD)/bin/generatore_zorlanda

test: build build-sanitize build-thread
	@echo "Running the tests of the sanitizer build"
	@ctest --test-dir $(SANITIZE) --output-on-failure -j $(JOBS)
	@echo "Running the engine's, the batch's and the windows' tests under ThreadSanitizer"
	@TSAN_OPTIONS="$(THREAD_OPTIONS)" ctest --test-dir $(THREAD) -L '$(THREAD_PARTS)' --output-on-failure -j $(JOBS)
	@echo "Running the tests of the g++ build"
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Ends with the figures to watch: the engine's ratios to the byte-map sieve
# and the check's sieve's to the engine, the batch's times and share of the
# disk's bandwidth, the time of the check of the batch's folder, a batch's
# time over its disk's floor, batches beside large folders, and the claims
# per second. The large folders stay in $(BENCH_FOLDERS) for the next time;
# those on tmpfs, which hold memory, go at the end.
BENCH_FOLDERS := $(BUILD)/bench-folders
TMPFS_FOLDERS := /dev/shm/zorlanda-bench-$(shell id -u)
bench: configure
	@echo "Building the benchmarks and the program"
	@cmake --build $(BUILD) -j $(JOBS) --target numbers_bench engine_bench claims_bench claim_floor sync_floor generatore_zorlanda
	@$(BUILD)/bench/numbers_bench
	@echo "Timing batches on the disk of $(BUILD)/, which holds 10 GB meanwhile"
	@bench/batch_bench.sh $(BUILD)/bin/generatore_zorlanda $(BUILD) > $(BUILD)/batch_bench.txt
	@echo "Pairing batches of 300 intervals with the least their disk takes for the same files"
	@bench/sync_floor_bench.sh $(BUILD)/bin/generatore_zorlanda $(BUILD)/bench/sync_floor $(BUILD) > $(BUILD)/sync_floor_bench.txt
	@echo "Timing batches beside 10^5 and 10^6 list files in $(BENCH_FOLDERS)/"
	@bench/large_folder_batch_bench.sh $(BUILD)/bin/generatore_zorlanda $(BENCH_FOLDERS) > $(BUILD)/large_folder_bench.txt
	@echo "Counting claims per second on tmpfs and on the disk"
	@bench/claims_bench.sh $(BUILD)/bench/claims_bench $(TMPFS_FOLDERS) $(BENCH_FOLDERS) > $(BUILD)/claims_bench.txt; \
	    status=$$?; rm -rf $(TMPFS_FOLDERS); exit $$status
	@echo "Making only the names of claims, on tmpfs, for the ceiling the kernel sets"
	@mkdir -p $(TMPFS_FOLDERS)-floor && $(BUILD)/bench/claim_floor $(TMPFS_FOLDERS)-floor 1 2 4 8 16 > $(BUILD)/claim_floor.txt; \
	    status=$$?; rm -rf $(TMPFS_FOLDERS)-floor; exit $$status
	@$(BUILD)/bench/engine_bench
	@cat $(BUILD)/batch_bench.txt $(BUILD)/sync_floor_bench.txt $(BUILD)/large_folder_bench.txt $(BUILD)/claims_bench.txt $(BUILD)/claim_floor.txt
