# proclist_embed_forms(<target> <file>...): a static library that holds each
# form description as text, found at run time by its file's base name
# (res/TFORM1.form -> "TFORM1") through FindEmbeddedForm().
function(proclist_embed_forms target)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp")
  set(inputs "")
  foreach(file IN LISTS ARGN)
    list(APPEND inputs "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
  endforeach()
  add_custom_command(
    OUTPUT "${out}"
    COMMAND "${CMAKE_COMMAND}" -DOUT=${out} "-DINPUTS=${inputs}"
            -P "${PROJECT_SOURCE_DIR}/cmake/embed_forms.cmake"
    DEPENDS ${inputs} "${PROJECT_SOURCE_DIR}/cmake/embed_forms.cmake"
    COMMENT "Embedding form descriptions"
    VERBATIM)
  add_library(${target} STATIC "${out}")
  target_link_libraries(${target} PUBLIC proclist_core)
endfunction()
