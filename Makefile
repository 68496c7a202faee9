# Thin wrapper over the CMake presets.
#   make play   build (Release) and play: a window where there is a display, else a headless demo
#   make test   build with sanitizers and run every test
#   make bench  build (Release) and run the benchmarks
.PHONY: play test bench build-release build-dev clean format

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

clean:
	rm -rf build
