# Cross-compiles the Windows program with Debian's MinGW-w64 compilers (posix thread model, so
# std::thread and std::mutex exist). Use: cmake -S . -B build-windows-x86_64 --toolchain cmake/Toolchain-x86_64-w64-mingw32.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QUELLON_MINGW_TRIPLET x86_64-w64-mingw32)
# Test programs run under Wine (Debian's wine64), so test discovery and ctest work on the build machine
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/scripts/wine-run.sh)

set(CMAKE_C_COMPILER ${QUELLON_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUELLON_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QUELLON_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUELLON_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
