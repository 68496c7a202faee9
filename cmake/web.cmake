# The browser build (make web, CMake preset "web"), included by the top
# CMakeLists.txt under Debian's emscripten toolchain. The game, the engine and
# the hosts' shared code compile as they are; what differs are the backends
# chosen here: every engine file NAME_web.cpp takes the place of NAME.cpp (the
# HTTP client on fetch, work between frames instead of a thread, pixel memory,
# the small PNG form without libpng), WebAudio takes the place of SDL2_mixer,
# and the page's JavaScript plays the Java side. No emscripten ports and no
# threads: the C libraries come from scripts/build-web-deps.

set(BV_WEB_DEPS ${CMAKE_SOURCE_DIR}/build/web-deps/prefix CACHE PATH
    "Jansson, libdeflate and SQLite compiled for WebAssembly (scripts/build-web-deps)")
set(BV_WEB_OUT ${CMAKE_SOURCE_DIR}/build/web CACHE PATH "The site: index.html, the script, the .wasm, the pack")
if(NOT EXISTS ${BV_WEB_DEPS}/.built)
  message(FATAL_ERROR "${BV_WEB_DEPS} holds no libraries compiled for WebAssembly: run scripts/build-web-deps")
endif()
# The JS optimiser run at link time needs Debian's acorn module, which the
# Node.js on these machines finds only through NODE_PATH.
set(BV_NODE_PATH /usr/share/nodejs)
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=${BV_NODE_PATH}")

# clang's -Wall also warns of a member init(...) hiding the engine's virtual
# init(): the screens' create(args) -> init(args) factories mean it so. GCC,
# which the native build uses, does not warn of it.
add_compile_options(-Wno-overloaded-virtual)
add_compile_options(-flto -mbulk-memory)
add_link_options(-flto -mbulk-memory)

foreach(lib jansson deflate sqlite3)
  if(lib STREQUAL "sqlite3" AND NOT EXISTS ${BV_WEB_DEPS}/lib/libsqlite3.a)
    continue()  # only for BV_WEB_SETTINGS=sqlite: scripts/build-web-deps --with-sqlite
  endif()
  add_library(bv_web_${lib} STATIC IMPORTED)
  set_target_properties(bv_web_${lib} PROPERTIES IMPORTED_LOCATION ${BV_WEB_DEPS}/lib/lib${lib}.a
                        INTERFACE_INCLUDE_DIRECTORIES ${BV_WEB_DEPS}/include)
endforeach()

# Engine: every source, each NAME_web.cpp in place of its NAME.cpp; the
# SDL2_mixer backend is the desktop's only.
file(GLOB_RECURSE BV_ENGINE_SOURCES CONFIGURE_DEPENDS engine/*.cpp)
set(BV_WEB_ENGINE_SOURCES ${BV_ENGINE_SOURCES})
foreach(src ${BV_ENGINE_SOURCES})
  if(src MATCHES "^(.*)_web\\.cpp$")
    list(REMOVE_ITEM BV_WEB_ENGINE_SOURCES ${CMAKE_MATCH_1}.cpp)
  endif()
endforeach()
list(REMOVE_ITEM BV_WEB_ENGINE_SOURCES ${CMAKE_SOURCE_DIR}/engine/audio/sdl_mixer_backend.cpp)
# The settings store keeps its values in the browser's local storage, which is
# synchronous: what it acknowledged survives the tab being closed at once.
# "sqlite" keeps the desktop's database instead, in the in-memory file system
# (for measuring the two side by side: docs/web.md; nothing persists there).
set(BV_WEB_SETTINGS local CACHE STRING "Where the browser build keeps its settings: local (storage) or sqlite")
set_property(CACHE BV_WEB_SETTINGS PROPERTY STRINGS local sqlite)
set(BV_WEB_ENGINE_LIBRARIES bv_web_jansson bv_web_deflate)
if(BV_WEB_SETTINGS STREQUAL "sqlite")
  if(NOT TARGET bv_web_sqlite3)
    message(FATAL_ERROR "BV_WEB_SETTINGS=sqlite needs SQLite compiled for WebAssembly: scripts/build-web-deps --with-sqlite")
  endif()
  list(REMOVE_ITEM BV_WEB_ENGINE_SOURCES ${CMAKE_SOURCE_DIR}/engine/storage/settings_file_web.cpp)
  list(APPEND BV_WEB_ENGINE_SOURCES ${CMAKE_SOURCE_DIR}/engine/storage/settings_file.cpp)
  list(APPEND BV_WEB_ENGINE_LIBRARIES bv_web_sqlite3)
endif()
# The rasterizer's pixel loops and their choice, twice: as every browser runs
# them (the plain C++ loops), and with WebAssembly SIMD, where emscripten
# compiles the SSE2 loops' intrinsics to 128-bit vector instructions. The page
# loads the SIMD program where the browser validates SIMD, else the plain one;
# all else is one set of objects linked into both.
file(GLOB BV_WEB_RASTER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/graphics/raster*.cpp
     ${CMAKE_SOURCE_DIR}/engine/graphics/spans.cpp)
list(REMOVE_ITEM BV_WEB_ENGINE_SOURCES ${BV_WEB_RASTER_SOURCES})
add_library(bv_engine STATIC ${BV_WEB_ENGINE_SOURCES})
target_include_directories(bv_engine PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(bv_engine PUBLIC ${BV_WEB_ENGINE_LIBRARIES})
foreach(variant plain simd)
  add_library(bv_raster_${variant} OBJECT ${BV_WEB_RASTER_SOURCES})
  target_include_directories(bv_raster_${variant} PRIVATE ${CMAKE_SOURCE_DIR})
endforeach()
target_compile_options(bv_raster_simd PRIVATE -msimd128 -msse2)

file(GLOB_RECURSE BV_GAME_SOURCES CONFIGURE_DEPENDS game/*.cpp)
add_library(bv_game STATIC ${BV_GAME_SOURCES})
target_link_libraries(bv_game PUBLIC bv_engine)
target_compile_definitions(bv_game PUBLIC BV_FEED_SERVER="${BV_FEED_SERVER}" BV_PRIVACY_URL="${BV_PRIVACY_URL}")

# The Java side: the page's JavaScript behind platform/web, the links' gate,
# and the desktop's ad stand-ins, which screenshots show as on the desktop.
set(BV_FONT_TABLE ${CMAKE_BINARY_DIR}/generated/pixel_font.inc)
add_custom_command(
  OUTPUT ${BV_FONT_TABLE}
  COMMAND ${Python3_EXECUTABLE} -B ${CMAKE_SOURCE_DIR}/assets/tools/font_table.py ${BV_FONT_TABLE}
  DEPENDS ${CMAKE_SOURCE_DIR}/assets/tools/font_table.py ${CMAKE_SOURCE_DIR}/assets/tools/packfont.py
  COMMENT "Writing the 5 x 7 font table")
file(GLOB BV_WEB_SIDE_SOURCES CONFIGURE_DEPENDS platform/web/*.cpp)
add_library(bv_web_side STATIC ${BV_WEB_SIDE_SOURCES} platform/links.cpp platform/desktop/paint.cpp
                               platform/desktop/ad_stand_ins.cpp ${BV_FONT_TABLE})
target_include_directories(bv_web_side PRIVATE ${CMAKE_BINARY_DIR}/generated)
target_link_libraries(bv_web_side PUBLIC bv_game)

# The hosts' shared code (driver, script runner, options, pack check), without
# the window host and the desktop's Java side; the browser host beside them.
file(GLOB BV_HOST_SOURCES CONFIGURE_DEPENDS app/*.cpp)
foreach(native main window_host display_watch java_side_host)
  list(REMOVE_ITEM BV_HOST_SOURCES ${CMAKE_SOURCE_DIR}/app/${native}.cpp)
endforeach()
set(BV_PACK_NAMES_FILE ${CMAKE_SOURCE_DIR}/app/pack_names.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${BV_PACK_NAMES_FILE})
file(READ ${BV_PACK_NAMES_FILE} BV_PACK_NAMES_TEXT)
configure_file(app/pack_names.inc.in ${CMAKE_BINARY_DIR}/generated/pack_names.inc @ONLY)
add_library(bv_host STATIC ${BV_HOST_SOURCES} app/web/java_side_host_web.cpp)
target_include_directories(bv_host PRIVATE ${CMAKE_BINARY_DIR}/generated)
target_link_libraries(bv_host PUBLIC bv_game bv_web_side)
# The pack, fetched by the page, lands here in the in-memory file system.
target_compile_definitions(bv_host PUBLIC BV_DEFAULT_ASSETS="/pack" PRIVATE BV_VERSION="${PROJECT_VERSION}")

# The program: brightvale.js and brightvale.wasm, loaded by the page.
file(GLOB BV_WEB_LIBRARIES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/library_*.js
     ${CMAKE_SOURCE_DIR}/app/web/library_*.js)
# brightvale-simd.js and brightvale-simd.wasm: the same with the SIMD loops.
add_executable(brightvale app/web/web_host.cpp)
add_executable(brightvale_simd app/web/web_host.cpp)
target_link_libraries(brightvale PRIVATE bv_host bv_raster_plain)
target_link_libraries(brightvale_simd PRIVATE bv_host bv_raster_simd)
set_target_properties(brightvale_simd PROPERTIES OUTPUT_NAME brightvale-simd)
set(BV_WEB_LINK_OPTIONS
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
    -sINVOKE_RUN=0 -sEXIT_RUNTIME=0 -sFORCE_FILESYSTEM=1
    -sEXPORTED_FUNCTIONS=_main,_malloc,_free
    -sEXPORTED_RUNTIME_METHODS=callMain,FS,addRunDependency,removeRunDependency,UTF8ToString,stringToUTF8,lengthBytesUTF8)
foreach(lib ${BV_WEB_LIBRARIES})
  list(APPEND BV_WEB_LINK_OPTIONS "--js-library=${lib}")
endforeach()
foreach(program brightvale brightvale_simd)
  set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${BV_WEB_OUT}
                        LINK_DEPENDS "${BV_WEB_LIBRARIES}")
  target_link_options(${program} PRIVATE ${BV_WEB_LINK_OPTIONS})
  add_dependencies(${program} assets)
endforeach()

# The settings store's bench (bench/web; make web-bench): not part of the site.
add_executable(settings_bench EXCLUDE_FROM_ALL bench/web/settings_bench.cpp)
target_link_libraries(settings_bench PRIVATE bv_engine bv_raster_plain)
set_target_properties(settings_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_link_options(settings_bench PRIVATE -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1
                    "--js-library=${CMAKE_SOURCE_DIR}/platform/web/library_storage.js")
add_custom_command(TARGET settings_bench POST_BUILD
                   COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/bench/web/index.html ${CMAKE_BINARY_DIR}/bench/)

# The pixel loops' bench (bench/web/raster_bench.cpp; make web-raster-bench),
# in Node.js with the host's files: each program's loops on the same draws.
foreach(variant plain simd)
  add_executable(raster_bench_${variant} EXCLUDE_FROM_ALL bench/web/raster_bench.cpp)
  target_link_libraries(raster_bench_${variant} PRIVATE bv_engine bv_raster_${variant})
  target_compile_definitions(raster_bench_${variant} PRIVATE BV_BENCH_PACK="${BV_ASSETS_DIR}")
  set_target_properties(raster_bench_${variant} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  # Compiled at once from the file: this emscripten's asynchronous path takes
  # the Node.js of these machines for a browser (it has fetch) and fails.
  target_link_options(raster_bench_${variant} PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1
                      -sEXIT_RUNTIME=1 -sWASM_ASYNC_COMPILATION=0)
  add_dependencies(raster_bench_${variant} assets)
endforeach()

# The site: the page beside the program, the pack, and the playthrough
# scripts a test page can run (?script=), each also gzip-compressed for
# servers that send files compressed as they are (docs/web.md).
file(GLOB BV_WEB_PAGE CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/web/page/*)
file(GLOB_RECURSE BV_PLAYTHROUGHS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/playthroughs/*.script)
add_custom_command(
  OUTPUT ${BV_WEB_OUT}/.site
  COMMAND ${Python3_EXECUTABLE} -B ${CMAKE_SOURCE_DIR}/scripts/web-site.py --page ${CMAKE_SOURCE_DIR}/app/web/page
          --pack ${BV_ASSETS_DIR} --scripts ${CMAKE_SOURCE_DIR}/tests/playthroughs --out ${BV_WEB_OUT}
  COMMAND ${CMAKE_COMMAND} -E touch ${BV_WEB_OUT}/.site
  DEPENDS ${BV_WEB_PAGE} ${BV_PLAYTHROUGHS} ${BV_ASSETS_DIR}/.stamp brightvale brightvale_simd
          ${CMAKE_SOURCE_DIR}/scripts/web-site.py
  COMMENT "Laying out the site in ${BV_WEB_OUT}")
add_custom_target(web_site ALL DEPENDS ${BV_WEB_OUT}/.site)
