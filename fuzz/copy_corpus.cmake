# cmake -DFROM=<dir or file>|<dir or file>... -DTO=<dir> -P copy_corpus.cmake
# Replaces TO with a fresh copy of the seeds: the files of each folder in
# FROM, and each file in FROM.
file(REMOVE_RECURSE "${TO}")
file(MAKE_DIRECTORY "${TO}")
string(REPLACE "|" ";" FROM "${FROM}")
foreach(from IN LISTS FROM)
  if(IS_DIRECTORY "${from}")
    # The trailing slash copies what the folder holds, not the folder.
    file(COPY "${from}/" DESTINATION "${TO}")
  elseif(EXISTS "${from}")
    file(COPY "${from}" DESTINATION "${TO}")
  else()
    message(FATAL_ERROR "no seeds at ${from}")
  endif()
endforeach()
