# WebAssembly with Debian's emscripten: the Qt-free folders, the tool and their tests, each
# program a .js file with its .wasm beside it, run by node. The C libraries that reading and
# checking journals link are built for wasm from Debian's sources by scripts/build-wasm-deps.sh
# into build-wasm-deps/prefix; Boost's headers are the host's.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

set(wasm_dependencies ${CMAKE_CURRENT_LIST_DIR}/../build-wasm-deps/prefix)
cmake_path(NORMAL_PATH wasm_dependencies)
list(APPEND CMAKE_FIND_ROOT_PATH ${wasm_dependencies})
set(ENV{PKG_CONFIG_LIBDIR} ${wasm_dependencies}/lib/pkgconfig)

# Errors are exceptions here, so they must be caught in wasm too (emscripten leaves catching out
# unless asked). One thread: the build has no shared memory.
set(CMAKE_C_FLAGS_INIT "-fexceptions")
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
# Node reaches the real file system (journals, fixtures) and the environment; the program loads
# its .wasm at once, since node's fetch cannot read a file path; memory grows as a long series
# needs it.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-fexceptions -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1 --pre-js ${CMAKE_CURRENT_LIST_DIR}/node-environment.js")
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/node)
# emscripten's own tools run under node and need Debian's node modules, in whatever shell the
# build runs.
foreach(step C_COMPILER CXX_COMPILER CXX_LINKER)
    set(CMAKE_${step}_LAUNCHER env NODE_PATH=/usr/share/nodejs)
endforeach()
if(NOT EXISTS ${wasm_dependencies}/lib/libxlsxwriter.a)
    message(FATAL_ERROR "The C libraries for wasm are not built yet: run scripts/build-wasm-deps.sh")
endif()
