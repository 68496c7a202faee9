# Thin wrapper over the CMake presets.
#   make play     build the program (Release) and play: a window where there is a display, else a headless demo
#   make test     build with sanitizers and run every test
#   make bench    build (Release) and run the benchmarks
#   make package  build the program (Release) and its Debian packages (build/release/brightvale*.deb), checked by lintian
#   make monkey   10^6 monkey events over every screen, with the sanitizers (scripts/monkey)
#   make fuzz     every fuzz target for minutes (scripts/fuzz)
#   make jni-load the JNI bridge against a real JVM, 10^5 messages each way
#   make pack-names  learn again the names the game asks its pack for (app/pack_names.txt)
#   make window-soak  random window sessions under Xvfb for BV_SOAK_MINUTES (default 10), sanitized build
#   make web      the browser build into build/web (installs emscripten and chromium first: scripts/install-deps-web)
#   make web-serve  serves build/web on 127.0.0.1 and prints the address (WEB_SERVE_ARGS: scripts/web-serve --help)
#   make web-test   the browser build played in headless chromium, against the headless driver (tests/web)
#   make web-day    the whole day in the browser decoded ahead between frames, against the native run, with its figures
#   make web-bench  the browser's settings store: local storage against SQLite
#   make web-raster-bench  the pixel loops of the browser's two programs (plain, WebAssembly SIMD) in Node.js
#   make tsan     ThreadSanitizer: every playthrough (3 seeds), the monkey and BV_SOAK_MINUTES of window soak (scripts/tsan)
#   make kill-test  BV_KILLS (default 1000) kills of the game at random moments, the writable folder checked after each
.PHONY: play test bench package build-release build-program build-dev build-tsan clean format tidy monkey fuzz jni-load \
  pack-names window-soak web web-serve web-test web-day web-bench web-raster-bench tsan kill-test

build-release:
	cmake --preset release >/dev/null
	cmake --build --preset release

build-dev:
	cmake --preset dev >/dev/null
	cmake --build --preset dev

# The program with ThreadSanitizer (build/tsan), for make tsan and the tests' short run.
build-tsan:
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan

# Only the program and its asset pack, not the benchmarks.
build-program:
	cmake --preset release >/dev/null
	cmake --build --preset release --target brightvale

play: build-program
	./scripts/play

# The packages, then lintian and the AppStream validator: an error or a warning fails.
package: build-program
	rm -f build/release/brightvale*.deb
	cd build/release && cpack -G DEB
	lintian --fail-on error,warning build/release/brightvale*.deb
	appstreamcli validate --no-net build/release/packaging/net.fernlight.Brightvale.metainfo.xml

test: build-dev build-tsan
	ctest --preset dev

bench: build-release
	./scripts/run-benchmarks

monkey: build-dev
	./scripts/monkey

fuzz: build-dev
	./scripts/fuzz

window-soak: build-dev
	./scripts/window-soak --minutes $${BV_SOAK_MINUTES:-10}

tsan: build-tsan
	./scripts/tsan

kill-test: build-dev
	./scripts/kill-test --kills $${BV_KILLS:-1000}

# The JVM handles SIGSEGV itself: AddressSanitizer leaves it alone, as in ctest.
jni-load: build-dev
	BV_JNI_LOAD_MESSAGES=100000 ASAN_OPTIONS=handle_segv=0:allow_user_segv_handler=1:detect_leaks=0:abort_on_error=1 \
	  ./build/dev/platform/jni/test_jni_bridge --gtest_filter='JniBridgeLoad*'

# Plays every script in tests/playthroughs on the placeholder pack and writes
# what the game asked for to app/pack_names.txt (then rebuild to build it in).
pack-names: build-program
	./scripts/pack-names build/release/brightvale

web:
	./scripts/install-deps-web
	./scripts/build-web-deps
	cmake --preset web >/dev/null
	NODE_PATH=/usr/share/nodejs cmake --build --preset web

# The settings store in the browser, local storage against SQLite (docs/web.md).
web-bench: web
	./scripts/build-web-deps --with-sqlite
	NODE_PATH=/usr/share/nodejs cmake --build --preset web --target settings_bench
	cmake --preset web -B build/wasm-sqlite -DBV_WEB_SETTINGS=sqlite -DBV_WEB_OUT=$(CURDIR)/build/wasm-sqlite/site >/dev/null
	NODE_PATH=/usr/share/nodejs cmake --build build/wasm-sqlite --target settings_bench
	node bench/web/run.mjs build/wasm/bench build/wasm-sqlite/bench

# The pixel loops of both browser programs on the same draws (bench/web/raster_bench.cpp);
# bench/raster_loops_bench.cpp (make bench) times the native loops on them.
web-raster-bench: web
	NODE_PATH=/usr/share/nodejs cmake --build --preset web --target raster_bench_plain raster_bench_simd
	node build/wasm/bench/raster_bench_plain.js
	node build/wasm/bench/raster_bench_simd.js

web-serve: web
	./scripts/web-serve $(WEB_SERVE_ARGS)

# The desktop program the browser's runs are compared with (CI passes the tests' build).
WEB_TEST_NATIVE ?= build/release/brightvale
web-test: web
	@test -x $(WEB_TEST_NATIVE) || $(MAKE) build-program
	node tests/web/browser_test.mjs --native $(WEB_TEST_NATIVE)

# The whole day in the browser, decoded ahead between frames, against the native run: its trace and figures.
web-day: web
	@test -x $(WEB_TEST_NATIVE) || $(MAKE) build-program
	node tests/web/browser_test.mjs --native $(WEB_TEST_NATIVE) --only 'the whole day' --out build/web-day

format:
	find engine game platform app tests bench -name '*.h' -o -name '*.cpp' | xargs clang-format -i

# clang-tidy with the checks in .clang-tidy over every source the dev build compiles, then, once
# make web has built, over the browser build's own files with emscripten's target and headers.
WEB_ONLY = -e '_web\.cpp$$' -e '^app/web/' -e '^platform/web/' -e '^bench/web/'
tidy: build-dev
	git ls-files 'engine/*.cpp' 'game/*.cpp' 'app/*.cpp' 'platform/*.cpp' 'tests/*.cpp' | grep -v '^tests/fuzz/project/' \
	  | grep -v $(WEB_ONLY) | xargs -P "$$(nproc)" -n 4 clang-tidy -p build/dev --quiet
	@if [ -f build/wasm/compile_commands.json ]; then \
	  git ls-files 'engine/*.cpp' 'app/*.cpp' 'platform/*.cpp' 'bench/*.cpp' | grep $(WEB_ONLY) \
	    | xargs -P "$$(nproc)" -n 2 clang-tidy -p build/wasm --quiet \
	        $$(em++ --cflags | xargs -n 1 printf -- '--extra-arg-before=%s '); \
	else echo "tidy: the browser build's own files skipped (make web first)"; fi

clean:
	rm -rf build
