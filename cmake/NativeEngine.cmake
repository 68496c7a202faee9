# What a native build of the engine needs, for the top-level build and the fuzz
# project alike: the system libraries it links, and its sources without the
# browser build's backends (every NAME_web.cpp stands in for NAME.cpp there).
find_package(PkgConfig REQUIRED)
pkg_check_modules(JANSSON REQUIRED IMPORTED_TARGET jansson)
pkg_check_modules(SQLITE REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(DEFLATE REQUIRED IMPORTED_TARGET libdeflate)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
find_package(Threads REQUIRED)

set(BV_NATIVE_ENGINE_LIBRARIES PkgConfig::JANSSON PkgConfig::SQLITE PkgConfig::CURL PkgConfig::SDL2 PkgConfig::SDL2_MIXER
    PkgConfig::PNG PkgConfig::DEFLATE Threads::Threads)

get_filename_component(BV_ENGINE_DIR ${CMAKE_CURRENT_LIST_DIR}/../engine ABSOLUTE)
file(GLOB_RECURSE BV_ENGINE_SOURCES CONFIGURE_DEPENDS ${BV_ENGINE_DIR}/*.cpp)
list(FILTER BV_ENGINE_SOURCES EXCLUDE REGEX "_web\\.cpp$")
