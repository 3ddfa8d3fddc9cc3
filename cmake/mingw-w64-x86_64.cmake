# Cross-building the Windows program (64-bit) with Debian's mingw-w64:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(NIZ_MINGW_TRIPLET x86_64-w64-mingw32)

# The "posix" thread model: GoogleTest needs the standard library's mutex and
# condition variable, which GCC 12 has on Windows only through winpthreads
# (linked statically, as the whole run-time is).
set(CMAKE_C_COMPILER ${NIZ_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NIZ_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${NIZ_MINGW_TRIPLET}-windres)

# Headers and libraries of the target only; programs of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${NIZ_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests of the build tree run under wine (tests/with-wine.sh).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/with-wine.sh)
