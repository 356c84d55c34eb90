# The two commands of the README: `make run` and `make test`.
JOBS ?= $(shell nproc)
# Warnings are errors in CI (which sets CI=true); pass WERROR=ON to get the same locally.
WERROR ?= $(if $(CI),ON,OFF)
SOURCES = find src tests bench fuzz -name '*.h' -o -name '*.cpp' 2>/dev/null

.PHONY: run test deps release asan tsan bench format format-check clean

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

# Every test: the sources are formatted, the Release build (the one players get) builds, the
# test suite passes under AddressSanitizer and UndefinedBehaviorSanitizer, and every shipped
# level holds with its solution (validate, on the Release build players get).
test: format-check release asan
	ctest --test-dir build/asan --output-on-failure -j $(JOBS)
	./build/release/quillmarsh validate

# The threads of the advertising SDK and the main-thread queue under ThreadSanitizer (Debian's
# clang): their tests only, and any report fails. The GCC builds are the warning gate; clang
# warns of a few more things, so warnings stay warnings here.
TSAN_TESTS = HouseAds*:Ads*:MainThreadQueue.*
tsan: deps
	cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DQM_TSAN=ON -DQM_WERROR=OFF
	cmake --build build/tsan -j $(JOBS) --target quillmarsh_tests
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ./build/tsan/tests/quillmarsh_tests --gtest_filter='$(TSAN_TESTS)'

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
