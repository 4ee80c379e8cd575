# Cross-compiles the Windows program with Debian's MinGW-w64 compilers (posix thread model, so
# std::thread and std::mutex exist). Use: cmake -S . -B build-windows-i686 --toolchain cmake/Toolchain-i686-w64-mingw32.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(QUELLON_MINGW_TRIPLET i686-w64-mingw32)

set(CMAKE_C_COMPILER ${QUELLON_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUELLON_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QUELLON_MINGW_TRIPLET}-windres)
# Float arithmetic in SSE registers, rounded to float at every step as on x86_64: the compiler's
# default x87 code keeps intermediates in 80 bits, so a comparison can see a sum that was never stored
# (Engine/Math/FloatEvaluation.h stops a build that would)
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

set(CMAKE_FIND_ROOT_PATH /usr/${QUELLON_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
