# Cross build for 64-bit Windows (mingw-w64 x86_64); its programs run in a
# 64-bit Wine prefix. Its high-entropy ASLR comes with the other
# protections (cmake/hardening.cmake).
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(PROCLIST_MINGW_TRIPLE x86_64-w64-mingw32)
set(PROCLIST_WINE_ARCH win64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
