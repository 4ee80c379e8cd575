# The headless parts as a 32-bit x86 Linux program (Debian's GCC with g++-multilib), so that the
# rules' float arithmetic runs as 32-bit x86 code executes it: the same float flags as the i686
# Windows program, whose own code runs nowhere here. The programs run under QEMU's user-mode
# emulation (Debian's qemu-user), which computes x87 and SSE arithmetic bit-exactly, so ctest and
# test discovery work whether or not the kernel runs 32-bit programs itself.
# Use: cmake --preset linux-i686
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386)

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
# Float arithmetic in SSE registers, rounded to float at every step as on x86_64 (see
# Toolchain-i686-w64-mingw32.cmake and Engine/Math/FloatEvaluation.h)
set(CMAKE_C_FLAGS_INIT "-m32 -msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-m32 -msse2 -mfpmath=sse")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
