# Cross build for the browser with Debian's Emscripten package: WebAssembly with threads
# (the sound feeder is a real thread) and 128-bit SIMD (the frame's WebAssembly kernels,
# app/frame_wasm.cpp, picked at build time by core/vector.h; the x86 ones are left out).
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# Emscripten's linker runs its JavaScript tools on the machine's Node, which finds
# Debian's Node modules (acorn and friends) only through NODE_PATH when it is not
# Debian's own; and emcc itself runs on Debian's Python whatever python3 comes first on
# PATH. Every compile and link gets both.
set(OMBREL_WEB_TOOL_ENV ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs EMSDK_PYTHON=/usr/bin/python3)
set(CMAKE_C_COMPILER_LAUNCHER ${OMBREL_WEB_TOOL_ENV})
set(CMAKE_CXX_COMPILER_LAUNCHER ${OMBREL_WEB_TOOL_ENV})
set(CMAKE_C_LINKER_LAUNCHER ${OMBREL_WEB_TOOL_ENV})
set(CMAKE_CXX_LINKER_LAUNCHER ${OMBREL_WEB_TOOL_ENV})

set(CMAKE_C_FLAGS_INIT "-pthread -msimd128")
set(CMAKE_CXX_FLAGS_INIT "-pthread -msimd128")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-pthread")
