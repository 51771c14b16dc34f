# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (package
# g++-mingw-w64-x86-64-posix, the variant with C++ threads).
#   cmake -S <source> -B <build> -DCMAKE_TOOLCHAIN_FILE=<this file>
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(GB_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${GB_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GB_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${GB_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${GB_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs built here run under Wine when one is installed (ctest, try_run).
find_program(GB_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(GB_WINE64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${GB_WINE64})
endif()
