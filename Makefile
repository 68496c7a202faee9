# Thin wrapper over the CMake presets.
#   make play   build (Release) and play: a window where there is a display, else a headless demo
#   make test   build with sanitizers and run every test
#   make bench  build (Release) and run the benchmarks
.PHONY: play test bench build-release build-dev clean format tidy

build-release:
	cmake --preset release >/dev/null
	cmake --build --preset release

build-dev:
	cmake --preset dev >/dev/null
	cmake --build --preset dev

play: build-release
	./scripts/play

test: build-dev
	ctest --preset dev

bench: build-release
	./scripts/run-benchmarks

format:
	find engine game platform app tests bench -name '*.h' -o -name '*.cpp' | xargs clang-format -i

# clang-tidy with the checks in .clang-tidy over every source the dev build compiles.
tidy: build-dev
	git ls-files 'engine/*.cpp' 'game/*.cpp' 'app/*.cpp' 'platform/*.cpp' 'tests/*.cpp' | grep -v '^tests/fuzz/project/' \
	  | xargs -P "$$(nproc)" -n 4 clang-tidy -p build/dev --quiet

clean:
	rm -rf build
