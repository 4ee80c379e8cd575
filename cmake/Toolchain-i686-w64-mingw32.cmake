# Cross-compiles the Windows program with Debian's MinGW-w64 compilers (posix thread model, so
# std::thread and std::mutex exist). Use: cmake -S . -B build-windows-i686 --toolchain cmake/Toolchain-i686-w64-mingw32.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(QUELLON_MINGW_TRIPLET i686-w64-mingw32)
# Test programs run under Wine's 32-bit half, so test discovery and ctest work on the build machine
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/scripts/wine-run.sh)

set(CMAKE_C_COMPILER ${QUELLON_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUELLON_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QUELLON_MINGW_TRIPLET}-windres)
# Float arithmetic in SSE registers, rounded to float at every step as on x86_64: the compiler's
# default x87 code keeps intermediates in 80 bits, so a comparison can see a sum that was never stored
# (Engine/Math/FloatEvaluation.h stops a build that would). 32-bit Windows calls a window
# procedure, a thread's start or a console handler with the stack aligned to 4 bytes only, while SSE
# code keeps 16-byte values on it: -mstackrealign (this compiler's default, made explicit) realigns
# the frame of every function that needs it.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")

set(CMAKE_FIND_ROOT_PATH /usr/${QUELLON_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
