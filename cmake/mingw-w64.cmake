# What the mingw-w64 cross builds share; included by the toolchain file of
# each target (mingw-w64-i686.cmake, mingw-w64-x86_64.cmake), which sets
# first:
#
#   CMAKE_SYSTEM_PROCESSOR        x86 or AMD64
#   PROCLIST_MINGW_TRIPLE         the target triplet of Debian's packages
#   PROCLIST_WINE_ARCH            the Wine prefix the programs run in: win32 or win64
#
# Debian's mingw-w64 with posix threads. Programs built here run under Wine:
# CTest and the test discovery start them through wine-run.sh, in a Wine
# prefix of the build's own.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${PROCLIST_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PROCLIST_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${PROCLIST_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PROCLIST_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ run times and winpthread linked in: the program imports
# nothing but the system's DLLs (a missing libwinpthread-1.dll would make
# it exit with code 53 before main, silently).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The prefix's architecture is written next to it (tests/win32), where
# wine-run.sh reads it.
set(CMAKE_CROSSCOMPILING_EMULATOR
    "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh;${CMAKE_BINARY_DIR}/wineprefix")
