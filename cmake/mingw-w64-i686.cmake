# Cross build for 32-bit Windows (mingw-w64 i686); its programs run in a
# 32-bit Wine prefix.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(PROCLIST_MINGW_TRIPLE i686-w64-mingw32)
set(PROCLIST_WINE_ARCH win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
