# The two commands of the README: `make run` and `make test`.
JOBS ?= $(shell nproc)
# Warnings are errors in CI (which sets CI=true); pass WERROR=ON to get the same locally.
WERROR ?= $(if $(CI),ON,OFF)
SOURCES = find src tests bench fuzz -name '*.h' -o -name '*.cpp' 2>/dev/null
# A sanitizer report exits 86 (AddressSanitizer, leaks) or 87 (UndefinedBehaviorSanitizer), never
# the 1 of a run that did not complete; sanitizer builds have the same built in
# (src/app/sanitizer_options.h).
SANITIZER_ENV = ASAN_OPTIONS=exitcode=86 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=87

.PHONY: run test deps release asan tsan bench format format-check clean fuzz soak web web-test \
	web-deps web-bench package package-test web-package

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
# test suite passes under AddressSanitizer and UndefinedBehaviorSanitizer, every shipped
# level holds with its solution and the resources are a release (validate --release, on the
# Release build players get), its Debian package installs and runs (package-test), and the fuzz
# targets build and each runs TEST_FUZZ_SECONDS from its seeds without a finding.
TEST_FUZZ_SECONDS ?= 3
test: format-check release asan
	$(SANITIZER_ENV) ctest --test-dir build/asan --output-on-failure -j $(JOBS)
	./build/release/quillmarsh validate --release
	$(MAKE) package-test
	$(MAKE) fuzz FUZZ_SECONDS=$(TEST_FUZZ_SECONDS)
	@if scripts/web/tools-installed; then $(MAKE) web-test; \
	else echo "make test: the web build's tools are not installed (scripts/install-deps installs them); skipping web-test"; fi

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

# Builds the fuzz targets of fuzz/ with clang's libFuzzer and both sanitizers, then runs each for
# FUZZ_SECONDS from its seed corpus (fuzz/corpus/<target>, from the shipped files). New inputs go
# to build/fuzz/corpus/<target>, a crashing one to build/fuzz/artifacts/; a finding fails.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS = fuzz_scene fuzz_template fuzz_solution fuzz_languages fuzz_store_values \
	fuzz_store_file fuzz_text
fuzz: deps
	cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DQM_SANITIZE=ON -DQM_FUZZ=ON -DQM_TESTS=OFF
	cmake --build build/fuzz -j $(JOBS) --target $(FUZZ_TARGETS)
	@mkdir -p build/fuzz/artifacts
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p build/fuzz/corpus/$$t; \
	  echo "== $$t for $(FUZZ_SECONDS) s"; \
	  $(SANITIZER_ENV) build/fuzz/fuzz/$$t -max_total_time=$(FUZZ_SECONDS) -timeout=20 \
	    -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix=build/fuzz/artifacts/$$t- \
	    build/fuzz/corpus/$$t fuzz/corpus/$$t || exit 1; \
	done

# The monkey for a million frames on every shipped scene in the sanitizer build, printing frames
# per second; SOAK_FRAMES and SOAK_SEED change the run (a failure prints the seed to repeat).
SOAK_FRAMES ?= 1000000
SOAK_SEED ?= 1
soak: asan
	$(SANITIZER_ENV) ./build/asan/tests/quillmarsh_soak --frames $(SOAK_FRAMES) --seed $(SOAK_SEED)

# The Debian package of the Release build, build/package/quillmarsh_<version>_<arch>.deb
# (packaging/README.md): DEBFULLNAME and DEBEMAIL name its maintainer (else git's user), and
# RELEASE_URL, where the web package is hosted, gives the metainfo its home page and
# screenshots.
RELEASE_URL ?=
package: release
	cmake -S . -B build/release -DQM_RELEASE_URL=$(RELEASE_URL) >/dev/null
	cmake --build build/release -j $(JOBS) --target qm_metainfo
	packaging/make-deb build/release build/package

# The package installed into a scratch root and run from there, with the desktop's and
# AppStream's validators and lintian.
package-test: export QM_PACKAGE_TEST = 1
package-test: package
	packaging/package-test build/package/quillmarsh_$$(./build/release/quillmarsh --version | \
	  cut -d' ' -f2)_$$(dpkg --print-architecture).deb

# The web build as a release: build/web-package/, every file but the page and its worker under
# a name with its hash, the cache rules in _headers and CACHING.md, ready for a static host.
web-package: web
	python3 packaging/web_package.py build/web build/web-package --assets assets \
	  --version $$(sed -n 's/^project(Quillmarsh VERSION \([^ ]*\).*/\1/p' CMakeLists.txt) \
	  --screenshots-from build/release/quillmarsh

format:
	$(SOURCES) | xargs clang-format -i

format-check: deps
	$(SOURCES) | xargs clang-format --dry-run --Werror

clean:
	rm -rf build

# The web build: the same game for WebAssembly in build/web/ (index.html, quillmarsh.js,
# quillmarsh.wasm, quillmarsh.data with its loader). The libraries come from Debian's source
# packages, built once by scripts/build-web-deps into $(WEB_DEPS). Debian's emscripten runs
# its JavaScript tools with node and needs Debian's acorn on NODE_PATH.
WEB_DEPS ?= $(or $(QM_WEB_DEPS),$(HOME)/.cache/quillmarsh/web-deps)
WEB_JOBS ?= $(shell n=$$(nproc); [ $$n -gt 4 ] && n=4; echo $$n)
WEB_ENV = NODE_PATH=/usr/share/nodejs PKG_CONFIG_PATH=$(WEB_DEPS)/prefix/lib/pkgconfig
WEB_FONTS = $(shell for f in truetype/dejavu/DejaVuSans.ttf truetype/dejavu/DejaVuSans-Bold.ttf \
	  truetype/wqy/wqy-microhei.ttc; do printf '%s ' /usr/share/fonts/$$f; done)
web-deps: deps
	@QM_WEB_DEPS=$(WEB_DEPS) JOBS=$(WEB_JOBS) scripts/build-web-deps

web: web-deps
	$(WEB_ENV) emcmake cmake -S . -B build/web-cmake -DCMAKE_BUILD_TYPE=Release -DQM_TESTS=OFF \
	  -DQM_WERROR=OFF -DQM_WEB_OUT=$(CURDIR)/build/web \
	  -DCMAKE_PREFIX_PATH=$(WEB_DEPS)/prefix -DCMAKE_FIND_ROOT_PATH=$(WEB_DEPS)/prefix \
	  -DQM_FONT_REGULAR=$(word 1,$(WEB_FONTS)) -DQM_FONT_BOLD=$(word 2,$(WEB_FONTS)) \
	  -DQM_FONT_CJK=$(word 3,$(WEB_FONTS))
	$(WEB_ENV) cmake --build build/web-cmake -j $(JOBS)

# Serves build/web on 127.0.0.1 and plays it in headless Chromium as a phone would (touch,
# 915x412 at device pixel ratio 2.625; then 640x360, 740x360 and 844x390 at 3): screenshots in
# build/web-test/.
web-test: web
	scripts/web/web-test

# The run frame of the 300-element benchmark truss in Chromium and natively (Release), from the
# same program (bench/frame_bench.cpp), with the ratio of the two medians.
web-bench: web
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DQM_TESTS=OFF -DQM_BENCH=ON
	cmake --build build/bench -j $(JOBS) --target quillmarsh_frame_bench
	$(WEB_ENV) cmake --build build/web-cmake -j $(JOBS) --target quillmarsh_frame_bench
	./build/bench/bench/quillmarsh_frame_bench > build/frame-bench-native.txt
	QM_NODE_SCRIPT=web-bench.mjs scripts/web/web-test --page build/web-cmake/web-bench \
	  --native build/frame-bench-native.txt
