# Cross-compiling tovimar.exe for 64-bit Windows with mingw-w64, as
# Debian packages it (g++-mingw-w64-x86-64-posix or -win32):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triple x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER
  NAMES ${mingw_triple}-gcc ${mingw_triple}-gcc-posix ${mingw_triple}-gcc-win32)
find_program(CMAKE_CXX_COMPILER
  NAMES ${mingw_triple}-g++ ${mingw_triple}-g++-posix ${mingw_triple}-g++-win32)
if(NOT CMAKE_C_COMPILER OR NOT CMAKE_CXX_COMPILER)
  message(FATAL_ERROR "no ${mingw_triple} compiler found; on Debian: "
                      "apt-get install g++-mingw-w64-x86-64-posix")
endif()
find_program(CMAKE_RC_COMPILER NAMES ${mingw_triple}-windres)

# Libraries and headers come from the mingw-w64 tree only, programs run
# during the build from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
