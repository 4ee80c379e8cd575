# Builds the program for the browser with Debian's emscripten (WebAssembly, WebGL 2, pthreads).
# Use: cmake --preset web. Debian's library cache is prebuilt and read-only, so EM_CACHE stays unset.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# emcc runs Node.js modules (acorn, for its JavaScript optimiser) that Debian installs under
# /usr/share/nodejs; a Node.js that isn't Debian's doesn't look there on its own
set(QUELLON_EMSCRIPTEN_ENVIRONMENT env NODE_PATH=/usr/share/nodejs)
set(CMAKE_C_COMPILER_LAUNCHER ${QUELLON_EMSCRIPTEN_ENVIRONMENT})
set(CMAKE_CXX_COMPILER_LAUNCHER ${QUELLON_EMSCRIPTEN_ENVIRONMENT})
set(CMAKE_C_LINKER_LAUNCHER ${QUELLON_EMSCRIPTEN_ENVIRONMENT})
set(CMAKE_CXX_LINKER_LAUNCHER ${QUELLON_EMSCRIPTEN_ENVIRONMENT})
set(ENV{NODE_PATH} /usr/share/nodejs)

# Every object is built for threads: the simulation and the log's writer are threads on the web too
set(CMAKE_C_FLAGS_INIT "-pthread")
set(CMAKE_CXX_FLAGS_INIT "-pthread")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-pthread")
