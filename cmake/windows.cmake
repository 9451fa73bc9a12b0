# The Windows program: the platform layer, the Win32 widget set and
# proclist.exe, one self-contained 32-bit GUI executable.
enable_language(RC)

# The platform layer and the widget set are object libraries: the core
# calls into them (PlatformModuleLoader, PlatformWidgetSet), so as archives
# they would have to come both before and after it on the link line.
# Programs link both of them directly.
#
# Windows 7 is the oldest system served (LOAD_LIBRARY_SEARCH_SYSTEM32,
# GetLocaleInfoEx); every text crosses the API as UTF-16.
add_library(proclist_platform_windows OBJECT
  src/platform/windows/module_loader.cpp
  src/platform/windows/user_locale.cpp
)
target_compile_definitions(proclist_platform_windows PUBLIC
  UNICODE _UNICODE WINVER=0x0601 _WIN32_WINNT=0x0601 NOMINMAX WIN32_LEAN_AND_MEAN)
target_link_libraries(proclist_platform_windows PUBLIC proclist_core)
proclist_warnings(proclist_platform_windows)

file(GLOB proclist_win32_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/vcl/win32/*.cpp)
add_library(proclist_vcl_win32 OBJECT ${proclist_win32_sources})
target_link_libraries(proclist_vcl_win32 PUBLIC
  proclist_platform_windows comctl32 gdi32 user32 kernel32)
proclist_warnings(proclist_vcl_win32)

# The executable's resources, an object library of their own: the GUI
# tests link them too (the form resource, the common controls 6 manifest),
# and windres takes none of the compilers' warning options.
set(proclist_resource_files
  ${PROJECT_SOURCE_DIR}/res/TFORM1.form
  ${PROJECT_SOURCE_DIR}/res/proclist.ico
  ${PROJECT_SOURCE_DIR}/res/proclist.manifest
  ${PROJECT_SOURCE_DIR}/res/version.rc
)
add_library(proclist_resources OBJECT res/proclist.rc)
set_source_files_properties(res/proclist.rc PROPERTIES OBJECT_DEPENDS "${proclist_resource_files}")
target_include_directories(proclist_resources PRIVATE ${PROJECT_SOURCE_DIR}/res)

add_executable(proclist WIN32 src/main.cpp)
target_link_libraries(proclist PRIVATE
  proclist_resources proclist_vcl_win32 proclist_platform_windows)
proclist_warnings(proclist)

# Every test program of this build runs under Wine in the session that
# tests/win32 starts (Wine server, Xvfb display, window manager) and ends.
set(PROCLIST_TEST_PROPERTIES FIXTURES_REQUIRED win32_session)
