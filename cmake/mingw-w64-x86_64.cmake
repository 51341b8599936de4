# Cross build for 64-bit Windows with Debian's MinGW-w64 compilers. The executables link
# statically, so river.exe needs no DLL beyond those of Windows itself, and they run here
# under wine (the emulator that CTest puts in front of every test).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(RIVER_MINGW_TRIPLE x86_64-w64-mingw32)
# The posix thread model gives the complete C++ thread library; the win32 one also works.
find_program(CMAKE_C_COMPILER NAMES ${RIVER_MINGW_TRIPLE}-gcc-posix ${RIVER_MINGW_TRIPLE}-gcc
             REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${RIVER_MINGW_TRIPLE}-g++-posix ${RIVER_MINGW_TRIPLE}-g++
             REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${RIVER_MINGW_TRIPLE}-windres)

# Libraries and headers come from the target's tree only, programs from the host.
get_filename_component(_river_mingw_bin ${CMAKE_CXX_COMPILER} DIRECTORY)
get_filename_component(_river_mingw_root ${_river_mingw_bin}/../${RIVER_MINGW_TRIPLE} ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH ${_river_mingw_root})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The C library of MinGW-w64 rather than the system's old one formats numbers, so that printf
# knows %zu and %lld like C99 does, and the compiler checks formats against that printf
# (gnu_printf, which base/text.h takes from RIVER_PRINTF_FLAVOR).
add_compile_definitions(__USE_MINGW_ANSI_STDIO=1 RIVER_PRINTF_FLAVOR=gnu_printf)

# Tests run under wine in a private prefix inside the build directory, without its debug noise.
find_program(RIVER_WINE NAMES wine wine64)
if(RIVER_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINEDEBUG=-all ${RIVER_WINE})
endif()
