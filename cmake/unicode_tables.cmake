# The Unicode tables of the display rule (src/vcl/unicode_properties.h),
# written at build time from ICU's data by tools/unicode_tables.cpp. The
# writer is a program of the build machine, compiled with its own compiler,
# so that the cross builds (whose programs load no ICU) get the same tables.
find_program(PROCLIST_HOST_CXX NAMES c++ g++ REQUIRED
  DOC "the build machine's C++ compiler, for the Unicode tables' writer")

set(PROCLIST_UNICODE_TABLES ${CMAKE_BINARY_DIR}/generated/unicode_tables.cpp)
set(unicode_tables_writer ${CMAKE_BINARY_DIR}/generated/unicode_tables_writer)
add_custom_command(
  OUTPUT ${unicode_tables_writer}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${PROCLIST_HOST_CXX} -std=c++20 -O2 -Wall -Wextra -Werror
          -o ${unicode_tables_writer} ${PROJECT_SOURCE_DIR}/tools/unicode_tables.cpp
          -licui18n -licuuc -licudata
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/unicode_tables.cpp
  COMMENT "Building the Unicode tables' writer (host, ICU)"
  VERBATIM)
add_custom_command(
  OUTPUT ${PROCLIST_UNICODE_TABLES}
  COMMAND ${unicode_tables_writer} ${PROCLIST_UNICODE_TABLES}
  DEPENDS ${unicode_tables_writer}
  COMMENT "Writing the Unicode tables from ICU"
  VERBATIM)
