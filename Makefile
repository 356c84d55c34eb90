# The two commands of the README: `make run` and `make test`.
JOBS ?= $(shell nproc)
# Warnings are errors in CI (which sets CI=true); pass WERROR=ON to get the same locally.
WERROR ?= $(if $(CI),ON,OFF)
SOURCES = find src tests bench fuzz -name '*.h' -o -name '*.cpp' 2>/dev/null
# A sanitizer report exits 86 (AddressSanitizer, leaks) or 87 (UndefinedBehaviorSanitizer), never
# the 1 of a run that did not complete; sanitizer builds have the same built in
# (src/app/sanitizer_options.h).
SANITIZER_ENV = ASAN_OPTIONS=exitcode=86 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=87

.PHONY: run test deps release asan bench format format-check clean

deps:
	@scripts/install-deps

release: deps
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DQM_TESTS=OFF -DQM_WERROR=$(WERROR)
	cmake --build build/release -j $(JOBS)

run: release
	./build/release/quillmarsh $(ARGS)

asan: deps
	cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DQM_SANITIZE=ON -DQM_WERROR=$(WERROR)
	cmake --build build/asan -j $(JOBS)

# Every test: the sources are formatted, the Release build (the one players get) builds, and
# the test suite passes under AddressSanitizer and UndefinedBehaviorSanitizer.
test: format-check release asan
	$(SANITIZER_ENV) ctest --test-dir build/asan --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DQM_TESTS=OFF -DQM_BENCH=ON
	cmake --build build/bench -j $(JOBS)
	./build/bench/bench/quillmarsh_bench

format:
	$(SOURCES) | xargs clang-format -i

format-check: deps
	$(SOURCES) | xargs clang-format --dry-run --Werror

clean:
	rm -rf build
