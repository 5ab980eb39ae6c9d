# Cross build for 32-bit Windows with Debian's mingw-w64 compilers.
# The -posix variants carry the C++ thread library, so shared code may use std::atomic
# and friends freely; the Windows back ends themselves use Win32 threads.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(OMBREL_MINGW_PREFIX i686-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${OMBREL_MINGW_PREFIX}-gcc-posix ${OMBREL_MINGW_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${OMBREL_MINGW_PREFIX}-g++-posix ${OMBREL_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${OMBREL_MINGW_PREFIX}-windres REQUIRED)
find_program(CMAKE_AR NAMES ${OMBREL_MINGW_PREFIX}-gcc-ar-posix ${OMBREL_MINGW_PREFIX}-ar REQUIRED)
find_program(CMAKE_RANLIB NAMES ${OMBREL_MINGW_PREFIX}-gcc-ranlib-posix ${OMBREL_MINGW_PREFIX}-ranlib REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${OMBREL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# SSE2 arithmetic, as on x86-64, so floating-point results agree with the native build
# instead of carrying x87 extended precision. The system calls into our callbacks (window
# procedure, thread entry) with a 4-byte aligned stack, which each function realigns as
# it needs.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")

# One self-contained exe: the compiler's runtime libraries are linked in, so it imports
# only the system's own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
