# The two commands of the README: `make run` and `make test`.
JOBS ?= $(shell nproc)

.PHONY: run test deps release asan bench format clean

deps:
	@scripts/install-deps

release: deps
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DQM_TESTS=OFF
	cmake --build build/release -j $(JOBS)

run: release
	./build/release/quillmarsh $(ARGS)

asan: deps
	cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DQM_SANITIZE=ON
	cmake --build build/asan -j $(JOBS)

test: asan
	ctest --test-dir build/asan --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DQM_TESTS=OFF -DQM_BENCH=ON
	cmake --build build/bench -j $(JOBS)
	./build/bench/bench/quillmarsh_bench

format:
	find src tests bench tools -name '*.h' -o -name '*.cpp' | xargs clang-format -i

clean:
	rm -rf build
