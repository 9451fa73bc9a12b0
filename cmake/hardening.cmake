# The protections a distribution build gives its programs, on every target
# of the project (the program, its libraries and the tests that link them).
#
# Sanitizer builds turn this off (PROCLIST_HARDENING=OFF in the asan and
# fuzz presets): ASan replaces the fortified calls and guards the stack
# itself, so the two only get in each other's way.
option(PROCLIST_HARDENING "Build with stack protection, fortified calls and full RELRO" ON)

# Builds whose bytes depend only on the sources: no build or source
# directory in the binaries, no link time in the Windows executable. The
# release builds turn it on; a developer's build keeps its absolute paths
# for the debugger. The times that archives and Qt's resource compiler
# record come from SOURCE_DATE_EPOCH in the environment (scripts/release).
option(PROCLIST_REPRODUCIBLE "Build without paths or times in the output" OFF)

if(PROCLIST_HARDENING AND NOT MSVC)
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
  add_link_options(-fstack-protector-strong)
  if(WIN32)
    # ASLR and DEP, and no compatibility shims for terminal servers. The
    # stack protector's support library (libssp) is linked in statically
    # with the rest of the run time (the toolchain's -static), so the
    # program still imports only the system's DLLs.
    add_link_options(LINKER:--dynamicbase LINKER:--nxcompat LINKER:--tsaware)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
      add_link_options(LINKER:--high-entropy-va)
    endif()
  else()
    add_compile_options(-fstack-clash-protection -fcf-protection)
    # Fortification needs the optimiser (glibc warns, and -Werror fails,
    # at -O0), so it is left out of the configurations without one.
    add_compile_definitions(
      $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    include(CheckPIESupported)
    check_pie_supported(LANGUAGES CXX)
    add_link_options(LINKER:-z,relro LINKER:-z,now)
  endif()
endif()

if(PROCLIST_REPRODUCIBLE AND NOT MSVC)
  # The build directory last: it wins where it lies inside the source tree.
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                      -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
  if(WIN32)
    add_link_options(LINKER:--no-insert-timestamp)
  endif()
endif()
